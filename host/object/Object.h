#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

class UObject;
class UClass;
class UPackage;
struct FProperty;
template <class T> class TClassBuilder;

namespace ObjectDetail
{
    // Construction context handed from NewObject to UObject's constructor.
    void BeginConstruction(UClass* Class, UObject* Outer, std::string Name);
    void EndConstruction(UObject* Object);
    UClass* ClassOfType(std::type_index Type);

    // The registered class of C++ type T; null until it is registered.
    template <class T> UClass* StaticClassOf() { return ClassOfType(typeid(T)); }
}

enum EFunctionFlags : uint32_t
{
    FUNC_None = 0,
    FUNC_Final = 1,
    FUNC_Native = 2,
    FUNC_Public = 4,
    FUNC_Static = 8,
    FUNC_BlueprintCallable = 16,   // callable from scripts and Blueprints
    FUNC_BlueprintPure = 32,
};

enum EPropertyFlags : uint32_t
{
    CPF_None = 0,
    CPF_Edit = 1,                  // shown and editable in the details panel
    CPF_BlueprintVisible = 2,      // readable from scripts
    CPF_BlueprintReadOnly = 4,     // scripts may read but not write
    CPF_Transient = 8,
    CPF_EditConst = 16,            // shown but not editable
};

// One parameter of a reflected function. Non-const reference parameters are out-parameters.
struct FReflectedParam
{
    std::string Name;
    std::string Type;
    bool bOut = false;
    std::optional<nlohmann::json> Default;
};

// Shorthands for the parameter lists of TClassBuilder::Function: Param("Name") or Param("Count", 3).
inline FReflectedParam Param(std::string Name) { return FReflectedParam{std::move(Name), "", false, std::nullopt}; }
inline FReflectedParam Param(std::string Name, nlohmann::json Default)
{
    return FReflectedParam{std::move(Name), "", false, std::move(Default)};
}

// Value is the return value (null when none). When the function has out-parameters it is an object
// {"ReturnValue": <return value, only when there is one>, "<OutName>": <value>, ...} in parameter order.
struct FInvokeResult
{
    bool bOk = true;
    std::string Error;
    nlohmann::json Value;

    static FInvokeResult Ok(nlohmann::json Value = nullptr) { return FInvokeResult{true, "", std::move(Value)}; }
    static FInvokeResult Fail(std::string Error) { return FInvokeResult{false, std::move(Error), nullptr}; }
};

struct UFunction
{
    std::string Name;                              // reflected name, e.g. "CallAction"
    std::vector<FReflectedParam> Params;           // in order
    std::string ReturnType;                        // "" when none
    uint32_t Flags = FUNC_None;
    std::map<std::string, std::string> Metadata;   // "Category", "ToolTip", "ScriptName", ...
    // Args: a JSON array of the in-parameters in order (defaults fill missing trailing ones) or a JSON object
    // keyed by parameter name. Self is null for static functions.
    std::function<FInvokeResult(UObject* Self, const nlohmann::json& Args)> Invoke;

    bool IsStatic() const { return (Flags & FUNC_Static) != 0; }
    bool IsScriptCallable() const { return (Flags & FUNC_BlueprintCallable) != 0; }
    bool HasOutParams() const;
    std::string GetMetadata(std::string_view Key) const;
    // Checks Self against the owning class, then calls Invoke; never throws.
    FInvokeResult Call(UObject* Self, const nlohmann::json& Args) const;

    const UClass* OwnerClass = nullptr;            // set when added to a class
};

struct FProperty
{
    std::string Name;                              // e.g. "BoxSizeMeters"
    std::string Type;                              // "bool", "int32", "double", "FString", "FVector", ...
    uint32_t Flags = CPF_Edit | CPF_BlueprintVisible;
    std::map<std::string, std::string> Metadata;
    std::function<nlohmann::json(const UObject* Object)> Get;
    std::function<bool(UObject* Object, const nlohmann::json& Value, std::string& Error)> Set;

    const std::string& GetName() const { return Name; }
    std::string GetMetadata(std::string_view Key) const;
};

enum class EPropertyChangeType : uint32_t { Unspecified = 1, ArrayAdd = 2, ArrayRemove = 4, ArrayClear = 8,
                                            ValueSet = 16, Duplicate = 32, Interactive = 64, Redirected = 128 };

struct FPropertyChangedEvent
{
    explicit FPropertyChangedEvent(const FProperty* InProperty,
                                   EPropertyChangeType InChangeType = EPropertyChangeType::ValueSet)
        : Property(InProperty), MemberProperty(InProperty), ChangeType(InChangeType)
    {
    }
    const FProperty* Property = nullptr;
    const FProperty* MemberProperty = nullptr;
    EPropertyChangeType ChangeType = EPropertyChangeType::ValueSet;

    std::string GetPropertyName() const { return Property ? Property->Name : std::string(); }
    std::string GetMemberPropertyName() const { return MemberProperty ? MemberProperty->Name : std::string(); }
};

// GET_MEMBER_NAME_CHECKED(UTarvixInspectorCrop, BoxSizeMeters) == "BoxSizeMeters", checked at compile time.
#define GET_MEMBER_NAME_CHECKED(ClassName, MemberName) \
    ((void)sizeof(&ClassName::MemberName), std::string(#MemberName))
#define GET_FUNCTION_NAME_CHECKED(ClassName, FunctionName) \
    ((void)sizeof(&ClassName::FunctionName), std::string(#FunctionName))

// A reflected class. Classes live in one registry; a module registers its classes when it loads and
// unregisters them before it unloads.
class UClass
{
public:
    const std::string& GetName() const { return Name; }             // "TarvixBridge" (without the prefix)
    const std::string& GetCppName() const { return CppName; }       // "UTarvixBridge"
    const std::string& GetPackageName() const { return PackageName; }   // "/Script/TarvixEditor"
    std::string GetPathName() const;                                // "/Script/TarvixEditor.TarvixBridge"
    std::string GetScriptName() const;                              // metadata "ScriptName", else GetName()
    UClass* GetSuperClass() const { return SuperClass; }
    bool IsChildOf(const UClass* Other) const;
    template <class T> bool IsChildOf() const { return IsChildOf(ObjectDetail::StaticClassOf<T>()); }
    bool IsRegistered() const { return bRegistered; }

    const std::vector<UFunction>& GetFunctions() const { return Functions; }   // this class's own
    const UFunction* FindFunction(std::string_view FunctionName) const;        // own first, then the supers'
    const std::vector<FProperty>& GetProperties() const { return Properties; }
    const FProperty* FindProperty(std::string_view PropertyName) const;        // own first, then the supers'

    const std::map<std::string, std::string>& GetMetadataMap() const { return Metadata; }
    std::string GetMetadata(std::string_view Key) const;
    void SetMetadata(std::string Key, std::string Value) { Metadata[std::move(Key)] = std::move(Value); }

    void AddFunction(UFunction Function);     // replaces one of the same name
    void AddProperty(FProperty Property);     // replaces one of the same name
    void SetSuperClass(UClass* Super) { SuperClass = Super; }

    bool CanCreateObject() const { return static_cast<bool>(Factory); }
    std::type_index GetTypeIndex() const { return Type; }

    // Registers (or re-registers) the class of C++ type T, e.g.
    //   UClass::Register<UTarvixBridge>("UTarvixBridge", "/Script/TarvixEditor")
    //       .Super<UBlueprintFunctionLibrary>()
    //       .Function("CallAction", &UTarvixBridge::CallAction, {Param("ActionName"), Param("PayloadJson")},
    //                 FUNC_BlueprintCallable, {{"Category", "Tarvix"}});
    template <class T> static TClassBuilder<T> Register(std::string CppName, std::string PackageName);

    static UClass* RegisterClass(std::string CppName, std::string PackageName, std::type_index Type,
                                 UClass* Super, std::function<UObject*()> Factory);
    // Removes the class from the registry and drops its functions (whose code may be about to unload). The class
    // record itself stays valid, so objects and pointers that still name it do not dangle.
    static bool Unregister(std::string_view Name);
    // By name without or with the prefix ("TarvixBridge", "UTarvixBridge"), by script name or by path name.
    static UClass* Find(std::string_view Name);
    static UClass* FindByType(std::type_index Type);
    static std::vector<UClass*> GetAllClasses();
    // Changes whenever a class is registered, unregistered or gains a function or property (script bindings
    // rebuild their cached view of a class when it changes).
    static uint64_t GetRegistryVersion();

    // Strips the C++ prefix: "UTarvixBridge" -> "TarvixBridge", "AActor" -> "Actor", "Widget" -> "Widget".
    static std::string StripPrefix(std::string_view CppName);

private:
    friend class UObject;
    friend UObject* NewObject(UObject* Outer, UClass* Class, std::string Name);
    UClass(std::string InCppName, std::string InPackageName, std::type_index InType);

    std::string Name;
    std::string CppName;
    std::string PackageName;
    std::type_index Type;
    UClass* SuperClass = nullptr;
    std::function<UObject*()> Factory;
    std::vector<UFunction> Functions;
    std::vector<FProperty> Properties;
    std::map<std::string, std::string> Metadata;
    bool bRegistered = false;
};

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
    UObject* GetOuter() const { return Outer; }
    UPackage* GetPackage() const;                 // the outermost object, when it is a package
    std::string GetPathName() const;              // "/Engine/Transient.TarvixBridge_0"
    bool IsA(const UClass* Class) const;
    template <class T> bool IsA() const { return dynamic_cast<const T*>(this) != nullptr; }

    // The root set: rooted objects (and whatever they keep alive) survive CollectGarbage.
    void AddToRoot();
    void RemoveFromRoot();
    bool IsRooted() const { return bRooted; }

    int32_t GetUniqueID() const { return Index; }     // slot in the object table
    uint32_t GetSerialNumber() const { return Serial; }

    // Objects this one keeps alive through the collector (besides its outer chain).
    virtual void AddReferencedObjects(std::vector<UObject*>& OutReferenced) const { (void)OutReferenced; }
    // Called by the collector just before it deletes the object.
    virtual void BeginDestroy() {}

    // The details-panel edit path: PreEditChange, the write, PostEditChangeProperty.
    virtual void PreEditChange(const FProperty* PropertyAboutToChange) { (void)PropertyAboutToChange; }
    virtual void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) { (void)PropertyChangedEvent; }

    // Reads or writes a reflected property by its name or its snake_case script name. A write goes through
    // PreEditChange / PostEditChangeProperty. False (with a message) when the property is unknown, read-only
    // or the value does not fit.
    bool GetEditorProperty(std::string_view PropertyName, nlohmann::json& OutValue, std::string* OutError = nullptr) const;
    bool SetEditorProperty(std::string_view PropertyName, const nlohmann::json& Value, std::string* OutError = nullptr);

    void Rename(std::string NewName) { Name = std::move(NewName); }

private:
    friend struct FObjectTable;
    friend int CollectGarbage();

    mutable UClass* Class = nullptr;
    UObject* Outer = nullptr;
    mutable std::string Name;
    int32_t Index = -1;
    uint32_t Serial = 0;
    bool bRooted = false;
    bool bOwnedByCollector = false;   // created by NewObject; only such objects are ever deleted by the collector
    std::atomic<int32_t> StrongRefs{0};
    template <class T> friend class TStrongObjectPtr;
};

// A package: the outermost object of a path. The transient package holds objects that are saved nowhere.
class UPackage : public UObject
{
public:
    static UClass* StaticClass();
};

UPackage* GetTransientPackage();

// Finds a live object by its path name; null when there is none.
UObject* FindObjectByPath(std::string_view PathName);
// Every live object that is a Class (or a child of it).
std::vector<UObject*> GetObjectsOfClass(const UClass* Class);
// Non-null and not yet collected.
bool IsValid(const UObject* Object);

// Deletes every object made by NewObject that is unreachable: reachable objects are the rooted ones, those held by
// a TStrongObjectPtr, the outers of reachable objects and what reachable objects name in AddReferencedObjects.
// Weak pointers to deleted objects yield null afterwards. Game thread. Returns how many objects it deleted.
int CollectGarbage();

// Objects alive in the table (for tests and diagnostics).
int GetNumObjects();

// Identifies an object slot and its generation; resolves to null once the object is gone.
struct FWeakObjectHandle
{
    int32_t Index = -1;
    uint32_t Serial = 0;

    static FWeakObjectHandle Of(const UObject* Object);
    UObject* Resolve() const;
    int64_t Pack() const { return Index < 0 ? 0 : (static_cast<int64_t>(Serial) << 32) | static_cast<uint32_t>(Index); }
    static FWeakObjectHandle Unpack(int64_t Packed);
    bool operator==(const FWeakObjectHandle&) const = default;
};

template <class T> class TWeakObjectPtr
{
public:
    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(const T* Object) : Handle(FWeakObjectHandle::Of(Object)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Handle(Other.GetHandle()) {}

    T* Get() const { return static_cast<T*>(Handle.Resolve()); }
    bool IsValid() const { return Get() != nullptr; }
    bool IsStale() const { return Handle.Index >= 0 && Get() == nullptr; }
    void Reset() { Handle = FWeakObjectHandle(); }
    explicit operator bool() const { return IsValid(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    TWeakObjectPtr& operator=(const T* Object) { Handle = FWeakObjectHandle::Of(Object); return *this; }
    bool operator==(const TWeakObjectPtr& Other) const { return Handle == Other.Handle; }
    FWeakObjectHandle GetHandle() const { return Handle; }

private:
    FWeakObjectHandle Handle;
};

// Keeps an object alive through the collector while it is held.
template <class T> class TStrongObjectPtr
{
public:
    TStrongObjectPtr() = default;
    explicit TStrongObjectPtr(T* Object) { Reset(Object); }
    TStrongObjectPtr(const TStrongObjectPtr& Other) { Reset(Other.Get()); }
    TStrongObjectPtr& operator=(const TStrongObjectPtr& Other) { Reset(Other.Get()); return *this; }
    ~TStrongObjectPtr() { Reset(); }

    void Reset(T* Object = nullptr)
    {
        if (Object)
        {
            ++static_cast<UObject*>(Object)->StrongRefs;
        }
        if (UObject* Old = Weak.Get())
        {
            --Old->StrongRefs;
        }
        Weak = Object;
    }
    T* Get() const { return Weak.Get(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    TWeakObjectPtr<T> Weak;
};

template <class T> T* Cast(UObject* Object) { return dynamic_cast<T*>(Object); }
template <class T> const T* Cast(const UObject* Object) { return dynamic_cast<const T*>(Object); }

// Creates an object of type T inside Outer (the transient package by default). Name "" picks "<Class>_<n>".
template <class T> T* NewObject(UObject* Outer = nullptr, std::string Name = "")
{
    ObjectDetail::BeginConstruction(ObjectDetail::StaticClassOf<T>(), Outer, std::move(Name));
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
    return Object;
}

// Creates an object of a registered class through its factory; null when the class cannot create objects.
UObject* NewObject(UObject* Outer, UClass* Class, std::string Name = "");

#include "object/ClassBuilder.h"
