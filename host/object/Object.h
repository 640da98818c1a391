#pragma once

// UObject: the base of every reflected object, with its name, outer, class, flags and garbage state.
// Light on purpose: reflection records live in object/Class.h, the value form and builders elsewhere.

#include "core/Name.h"
#include "object/ObjectFlags.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class UObject;
class UClass;
class UPackage;
class UFunction;
struct FProperty;
struct FPropertyChangedEvent;
struct FObjectTable;

namespace ObjectDetail
{
// Construction context handed from NewObject to UObject's constructor.
// False (nothing to construct) when Name is taken in Outer or cannot name an object.
bool BeginConstruction(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags);
void EndConstruction(UObject* Object);
UObject* FinishConstruction(UObject* Object); // post-init, records the creation for undo
UClass* ClassOfTypeIndex(const std::type_info& Type);
// A checked cast that failed: logs both classes at Fatal and ends the process, as the engine's failed check
// does, so that nothing goes on with a pointer of the wrong type.
[[noreturn]] void CastCheckedFailed(const UObject* Object, const UClass* Target);
// The registered class of T (T::StaticClass() registers self-registering classes on first use).
template <class T> UClass* ClassOf()
{
    if (UClass* Class = ClassOfTypeIndex(typeid(T)))
    {
        return Class;
    }
    UClass* Class = T::StaticClass();
    return Class && ClassOfTypeIndex(typeid(T)) == Class ? Class : nullptr;
}
} // namespace ObjectDetail

class UObject
{
  public:
    UObject();
    virtual ~UObject();
    UObject(const UObject&) = delete;
    UObject& operator=(const UObject&) = delete;

    static UClass* StaticClass();

    UClass* GetClass() const;
    const std::string& GetName() const;
    FName GetFName() const { return FName(Name); }
    UObject* GetOuter() const { return Outer; }
    UObject* GetOutermost() const; // the top of the outer chain (a package for saved objects)
    UPackage* GetPackage() const;  // the outermost object, when it is a package
    std::string GetPathName(const UObject* StopOuter = nullptr) const; // "/Game/Maps/L.L:PersistentLevel.A_0"
    std::string GetFullName() const; // "StaticMeshActor /Game/Maps/L.L:PersistentLevel.A_0"
    bool IsA(const UClass* Class) const;
    template <class T> bool IsA() const { return dynamic_cast<const T*>(this) != nullptr; }

    // The nearest outer (not this object) of type T, or null.
    template <class T> T* GetTypedOuter() const
    {
        for (UObject* Each = Outer; Each; Each = Each->Outer)
        {
            if (T* Typed = dynamic_cast<T*>(Each))
            {
                return Typed;
            }
        }
        return nullptr;
    }
    UObject* GetTypedOuter(const UClass* Class) const;
    bool IsIn(const UObject* SomeOuter) const; // SomeOuter is somewhere in the outer chain
    // A public, non-transient top-level object of a package (a mesh, a material, a world), not a default
    // object.
    bool IsAsset() const;

    // Renames the object and/or moves it to another outer. False (nothing changes) when the name is taken in
    // the target outer or is not a valid object name. An empty NewName keeps the name (or makes a unique one
    // when it would clash).
    bool Rename(std::string_view NewName = {}, UObject* NewOuter = nullptr, std::string* OutError = nullptr);

    EObjectFlags GetFlags() const { return Flags; }
    bool HasAnyFlags(EObjectFlags Mask) const { return (Flags & Mask) != 0; }
    bool HasAllFlags(EObjectFlags Mask) const { return (Flags & Mask) == Mask; }
    void SetFlags(EObjectFlags Mask) { Flags |= Mask; }
    void ClearFlags(EObjectFlags Mask) { Flags &= ~Mask; }
    bool IsTemplate() const { return HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject); }

    // Garbage: an object marked as garbage is invalid at once (IsValid is false, weak pointers yield null)
    // and the next collection deletes it and clears reflected references to it.
    void MarkAsGarbage();
    void ClearGarbage();
    bool IsGarbage() const { return bGarbage.load(std::memory_order_acquire); }

    // The root set: rooted objects (and whatever they reference) survive CollectGarbage.
    void AddToRoot();
    void RemoveFromRoot();
    bool IsRooted() const { return bRooted; }

    int32_t GetUniqueID() const { return Index; } // slot in the object table
    uint32_t GetSerialNumber() const { return Serial; }

    // Selection in the editor (the level editor's selection set).
    bool IsSelected() const { return bSelected; }
    void SetSelectedFlag(bool bInSelected) { bSelected = bInSelected; }

    // Objects this one keeps alive besides what its reflected properties reference (native-only references).
    virtual void AddReferencedObjects(std::vector<UObject*>& OutReferenced) const { (void)OutReferenced; }
    // Called by the collector just before it deletes the object.
    virtual void BeginDestroy() {}
    // Called once the object exists with its name and outer (after the constructor).
    virtual void PostInitProperties() {}
    // Called after a level or asset file filled the object's properties (no edit notifications are sent).
    virtual void PostLoad() {}
    // Whether the state a file gave the object holds together (e.g. no loop of parents); false with the
    // reason, and the file is refused.
    virtual bool ValidateLoadedState(std::string& OutWhy) const
    {
        (void)OutWhy;
        return true;
    }

    // The edit pipeline (object/PropertyEdit.h): Modify records the object in the open transaction and marks
    // its package dirty; PreEditChange and PostEditChangeProperty surround a details-panel or script edit.
    virtual bool Modify(bool bAlwaysMarkDirty = true);
    virtual void PreEditChange(const FProperty* PropertyAboutToChange) { (void)PropertyAboutToChange; }
    virtual void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent);
    // After an undo or redo restored the object's reflected state.
    virtual void PostEditUndo() {}
    // Whether the details panel lets the user edit the property now (EditCondition is checked separately).
    virtual bool CanEditChange(const FProperty* Property) const
    {
        (void)Property;
        return true;
    }

    // Marks the package that holds this object as changed (it needs saving).
    bool MarkPackageDirty() const;

    // Reflection helpers: the function of this object's class, and a call with a parameter block laid out as
    // the function's parameters (object/Function.h).
    UFunction* FindFunction(FName FunctionName) const;
    void ProcessEvent(UFunction* Function, void* Parms);

  private:
    friend struct FObjectTable;
    friend struct FGarbageCollector;
    friend UObject* ObjectDetail::FinishConstruction(UObject*);
    template <class T> friend class TStrongObjectPtr;

    mutable UClass* Class = nullptr;
    UObject* Outer = nullptr;
    mutable std::string Name;
    EObjectFlags Flags = RF_NoFlags;
    int32_t Index = -1;
    uint32_t Serial = 0;
    std::atomic<bool> bGarbage{false};
    bool bRooted = false;
    bool bSelected = false;
    bool bOwnedByCollector =
        false; // created by NewObject; only such objects are ever deleted by the collector
    std::atomic<int32_t> StrongRefs{0};
};

// Non-null, still alive and not marked as garbage. Safe to call with a pointer to a deleted object.
bool IsValid(const UObject* Object);
// Whether the object system is up: true from the first registered class for the rest of the process (the
// host never tears it down before the plug-in modules have shut down).
bool UObjectInitialized();

template <class T> T* Cast(UObject* Object)
{
    return dynamic_cast<T*>(Object);
}
template <class T> const T* Cast(const UObject* Object)
{
    return dynamic_cast<const T*>(Object);
}
// Cast for pointers that must be a T (null included): anything else is a programming error that stops the
// process with "Cast of <object's class> to <T's class> failed".
template <class T> T* CastChecked(UObject* Object)
{
    T* Typed = dynamic_cast<T*>(Object);
    if (!Typed)
    {
        ObjectDetail::CastCheckedFailed(Object, ObjectDetail::ClassOf<T>());
    }
    return Typed;
}
template <class T> const T* CastChecked(const UObject* Object)
{
    return CastChecked<T>(const_cast<UObject*>(Object));
}

UPackage* GetTransientPackage();

// Creates an object of type T inside Outer (the transient package by default). A name of None picks
// "<Class>_<n>", unique within Outer. Null when the name is taken in Outer or is not a valid object name.
template <class T>
T* NewObject(UObject* Outer = nullptr, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
    if (!ObjectDetail::BeginConstruction(ObjectDetail::ClassOf<T>(), Outer, std::move(Name), Flags))
    {
        return nullptr;
    }
    T* Object = nullptr;
    try
    {
        Object = new T();
    }
    catch (...)
    {
        ObjectDetail::EndConstruction(nullptr);
        throw;
    }
    ObjectDetail::EndConstruction(Object);
    return static_cast<T*>(ObjectDetail::FinishConstruction(Object));
}

// Creates an object of a registered class through its factory; null when the class is abstract, cannot create
// objects, or the name is taken.
UObject* NewObject(UObject* Outer, UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags);
template <class T>
T* NewObject(UObject* Outer, UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
    return Cast<T>(NewObject(Outer, Class, std::move(Name), Flags));
}

// The object named Name directly inside Outer (a package when Outer is null), or null. Case-insensitive,
// hashed.
UObject* StaticFindObjectFast(UObject* Outer, FName Name);
// As StaticFindObjectFast, but only an object of Class (or a child class); Class null means any class. Name
// may also be a full path ("/Game/Maps/L.L:PersistentLevel.A_0") when Outer is null.
UObject* StaticFindObject(const UClass* Class, UObject* Outer, std::string_view Name,
                          bool bExactClass = false);
template <class T> T* FindObject(UObject* Outer, std::string_view Name)
{
    return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name));
}
// Finds a live object by its path name; null when there is none.
UObject* FindObjectByPath(std::string_view PathName);
// Every live object that is a Class (or a child of it); garbage excluded unless asked for.
std::vector<UObject*> GetObjectsOfClass(const UClass* Class, bool bIncludeGarbage = false);
// The objects whose outer is Outer (directly, or anywhere below it when bRecursive).
std::vector<UObject*> GetObjectsWithOuter(const UObject* Outer, bool bRecursive = false);
// Objects alive in the table (for tests and diagnostics).
int GetNumObjects();
// Whether Name can name an object: not empty, no '.', ':', '/', '\\', '"', ',' or control characters.
bool IsValidObjectName(std::string_view Name, std::string* OutReason = nullptr);
