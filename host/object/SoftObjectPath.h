#pragma once

// Soft references: an object's path name, resolved by finding the object or, failing that, by loading the
// asset that holds it (through the loader the asset room installs).

#include <functional>
#include <string>
#include <string_view>

class UObject;
class UClass;

struct FSoftObjectPath
{
    FSoftObjectPath() = default;
    FSoftObjectPath(std::string InPath) : Path(std::move(InPath)) {}
    FSoftObjectPath(const UObject* Object);

    const std::string& ToString() const { return Path; }
    bool IsNull() const { return Path.empty(); }
    bool IsValid() const { return !Path.empty(); }
    std::string GetLongPackageName() const; // "/Game/Meshes/Cube" of "/Game/Meshes/Cube.Cube"
    std::string GetAssetName() const;       // "Cube"

    UObject* ResolveObject() const;                          // a live object of that path, or null
    UObject* TryLoad(std::string* OutError = nullptr) const; // find, else load; null with a message

    bool operator==(const FSoftObjectPath& Other) const { return Path == Other.Path; }

    // Loads the asset package named by an object path and returns the object; installed by the asset room.
    using FLoader = std::function<UObject*(const std::string& ObjectPath, std::string& OutError)>;
    static void SetLoader(FLoader Loader);

    std::string Path;
};

template <class T> class TSoftObjectPtr
{
  public:
    TSoftObjectPtr() = default;
    TSoftObjectPtr(const T* Object) : SoftPath(Object) {}
    TSoftObjectPtr(FSoftObjectPath InPath) : SoftPath(std::move(InPath)) {}

    T* Get() const { return dynamic_cast<T*>(SoftPath.ResolveObject()); }
    T* LoadSynchronous() const { return dynamic_cast<T*>(SoftPath.TryLoad()); }
    const FSoftObjectPath& ToSoftObjectPath() const { return SoftPath; }
    bool IsNull() const { return SoftPath.IsNull(); }
    bool operator==(const TSoftObjectPtr& Other) const { return SoftPath == Other.SoftPath; }

    FSoftObjectPath SoftPath;
};
