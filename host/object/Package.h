#pragma once

// UPackage: the outermost object of a path ("/Game/Maps/Example", "/Script/Engine", "/Engine/Transient"),
// with package flags and a dirty state.

#include "object/Object.h"

#include <string>
#include <string_view>

class UPackage : public UObject
{
  public:
    static UClass* StaticClass();

    EPackageFlags GetPackageFlags() const { return PackageFlags; }
    bool HasAnyPackageFlags(EPackageFlags Mask) const { return (PackageFlags & Mask) != 0; }
    void SetPackageFlags(EPackageFlags Mask) { PackageFlags |= Mask; }
    void ClearPackageFlags(EPackageFlags Mask) { PackageFlags &= ~Mask; }

    bool IsDirty() const { return bDirty; }
    void SetDirtyFlag(bool bIsDirty) { bDirty = bIsDirty; }

    // The file the package was loaded from or saves to ("" for packages that live in memory only).
    const std::string& GetFileName() const { return FileName; }
    void SetFileName(std::string InFileName) { FileName = std::move(InFileName); }

  private:
    EPackageFlags PackageFlags = PKG_None;
    bool bDirty = false;
    std::string FileName;
};

// Finds or creates the package of that long name ("/Game/Maps/Example"); null for a name that cannot name
// one.
UPackage* CreatePackage(std::string_view LongPackageName);
UPackage* FindPackage(std::string_view LongPackageName);
