#pragma once

// UClass: a reflected class with its super class, flags, functions, properties and class default object.
// Classes live in one registry; a module registers its classes when it loads and unregisters them before it
// unloads.

#include "object/Function.h"
#include "object/Object.h"
#include "object/Struct.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

template <class T> class TClassBuilder;

class UClass : public UStruct
{
  public:
    UClass* GetSuperClass() const; // resolved on first use, so registration order does not matter
    const UStruct* GetSuperStruct() const override { return GetSuperClass(); }
    bool IsChildOf(const UClass* Other) const;
    template <class T> bool IsChildOf() const { return IsChildOf(T::StaticClass()); }
    bool IsRegistered() const { return bRegistered; }

    EClassFlags GetClassFlags() const { return ClassFlags; }
    bool HasAnyClassFlags(EClassFlags Mask) const { return (ClassFlags & Mask) != 0; }
    void SetClassFlags(EClassFlags Mask) { ClassFlags |= Mask; }
    void ClearClassFlags(EClassFlags Mask) { ClassFlags &= ~Mask; }

    // This class's own functions in registration order; FindFunction looks in the supers too.
    std::vector<const UFunction*> GetFunctions() const;
    UFunction* FindFunctionByName(std::string_view FunctionName) const;
    const UFunction* FindFunction(std::string_view FunctionName) const
    {
        return FindFunctionByName(FunctionName);
    }
    // Adds (or replaces by name) a function; the record keeps its address for the life of the process.
    UFunction* AddFunction(UFunction Function);

    // The class default object: made on first use, named "Default__<Name>" in the class's package.
    UObject* GetDefaultObject() const;
    template <class T> T* GetDefaultObject() const { return static_cast<T*>(GetDefaultObject()); }

    bool CanCreateObject() const { return static_cast<bool>(Factory) && !HasAnyClassFlags(CLASS_Abstract); }
    UObject* CreateObjectInstance() const { return Factory ? Factory() : nullptr; }

    // Registers (or re-registers) the class of C++ type T, e.g.
    //   UClass::Register<UTarvixBridge>("UTarvixBridge", "/Script/TarvixEditor").Super<UObject>()
    //       .Function("CallAction", &UTarvixBridge::CallAction, {Param("Action"), ...}, FUNC_Final, {...});
    template <class T> static TClassBuilder<T> Register(std::string CppName, std::string PackageName);
    static UClass* RegisterClass(std::string CppName, std::string PackageName, std::type_index Type,
                                 std::function<UObject*()> Factory);
    void SetSuperType(std::type_index SuperType, UClass* Resolved);

    // Removes the class from the registry and disables its functions (whose code may be about to unload). The
    // records stay valid, so objects and pointers that still name them do not dangle.
    static bool Unregister(std::string_view Name);
    // Unregisters every class of a script package ("/Script/TarvixEditor"), as a module does once before its
    // code unloads; the number of classes removed.
    static int32_t UnregisterPackage(std::string_view PackageName);
    // By name without or with the prefix ("TarvixBridge", "UTarvixBridge"), by script name or by path name.
    static UClass* Find(std::string_view Name);
    static UClass* FindByType(std::type_index Type);
    static std::vector<UClass*> GetAllClasses();
    // Classes whose super class was named but never registered (a registration fault); empty when all is
    // well.
    static std::vector<std::string> FindUnresolvedSuperClasses();
    // Changes whenever a class, struct or enum is registered or unregistered or gains a member (script
    // bindings rebuild their cached view when it changes).
    static uint64_t GetRegistryVersion();
    static void BumpRegistryVersion();

  private:
    friend class UObject;
    using UStruct::UStruct;

    mutable UClass* SuperClass = nullptr;
    std::optional<std::type_index> SuperType;
    std::function<UObject*()> Factory;
    std::vector<std::unique_ptr<UFunction>> Functions;
    EClassFlags ClassFlags = CLASS_None;
    mutable UObject* DefaultObject = nullptr;
    bool bRegistered = false;
};
