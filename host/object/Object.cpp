#include "object/Object.h"

#include "object/ScriptNames.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------------------------------------------------------
// The object table: one slot per live object, with a serial number that changes whenever a slot is reused, so a
// weak handle to a deleted object never resolves to its successor.

struct FObjectTable
{
    struct FSlot
    {
        UObject* Object = nullptr;
        uint32_t Serial = 0;
    };

    std::recursive_mutex Mutex;
    std::vector<FSlot> Slots;
    std::vector<int32_t> FreeSlots;
    int32_t NumLive = 0;

    static FObjectTable& Get()
    {
        static FObjectTable* Instance = new FObjectTable();   // outlives static destructors of other libraries
        return *Instance;
    }

    void Add(UObject* Object)
    {
        std::lock_guard Lock(Mutex);
        int32_t Index;
        if (!FreeSlots.empty())
        {
            Index = FreeSlots.back();
            FreeSlots.pop_back();
        }
        else
        {
            Index = static_cast<int32_t>(Slots.size());
            Slots.push_back({});
        }
        FSlot& Slot = Slots[static_cast<size_t>(Index)];
        ++Slot.Serial;
        Slot.Object = Object;
        Object->Index = Index;
        Object->Serial = Slot.Serial;
        ++NumLive;
    }

    void Remove(UObject* Object)
    {
        std::lock_guard Lock(Mutex);
        if (Object->Index < 0 || static_cast<size_t>(Object->Index) >= Slots.size())
        {
            return;
        }
        FSlot& Slot = Slots[static_cast<size_t>(Object->Index)];
        if (Slot.Object == Object)
        {
            Slot.Object = nullptr;
            ++Slot.Serial;
            FreeSlots.push_back(Object->Index);
            --NumLive;
        }
        Object->Index = -1;
    }

    UObject* Resolve(int32_t Index, uint32_t Serial)
    {
        std::lock_guard Lock(Mutex);
        if (Index < 0 || static_cast<size_t>(Index) >= Slots.size())
        {
            return nullptr;
        }
        const FSlot& Slot = Slots[static_cast<size_t>(Index)];
        return Slot.Serial == Serial ? Slot.Object : nullptr;
    }

    std::vector<UObject*> Snapshot()
    {
        std::lock_guard Lock(Mutex);
        std::vector<UObject*> Objects;
        Objects.reserve(static_cast<size_t>(NumLive));
        for (const FSlot& Slot : Slots)
        {
            if (Slot.Object)
            {
                Objects.push_back(Slot.Object);
            }
        }
        return Objects;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Construction context: NewObject hands class, outer and name to UObject's constructor through it.

namespace
{
    struct FConstructionContext
    {
        bool bActive = false;
        UClass* Class = nullptr;
        UObject* Outer = nullptr;
        std::string Name;
    };
    thread_local FConstructionContext GContext;

    std::mutex GNameMutex;
    std::unordered_map<std::string, int> GNameCounters;

    std::string MakeUniqueName(const UClass* Class)
    {
        const std::string Base = Class ? Class->GetName() : "Object";
        std::lock_guard Lock(GNameMutex);
        return Base + "_" + std::to_string(GNameCounters[Base]++);
    }

    // The class registry. Records are never deleted, only marked unregistered, so pointers to them stay valid.
    struct FClassRegistry
    {
        std::recursive_mutex Mutex;
        std::vector<std::unique_ptr<UClass>> Classes;

        static FClassRegistry& Get()
        {
            static FClassRegistry* Instance = new FClassRegistry();
            return *Instance;
        }
    };
}

namespace
{
    std::atomic<uint64_t> GRegistryVersion{1};
}

uint64_t UClass::GetRegistryVersion() { return GRegistryVersion.load(); }

namespace ObjectDetail
{
    void BeginConstruction(UClass* Class, UObject* Outer, std::string Name)
    {
        GContext.bActive = true;
        GContext.Class = Class;
        GContext.Outer = Outer;
        GContext.Name = std::move(Name);
    }

    void EndConstruction(UObject*)
    {
        GContext = FConstructionContext();
    }

    UClass* ClassOfType(std::type_index Type)
    {
        return UClass::FindByType(Type);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// UFunction, FProperty

namespace
{
    std::string FindMetadata(const std::map<std::string, std::string>& Metadata, std::string_view Key)
    {
        const auto It = Metadata.find(std::string(Key));
        return It == Metadata.end() ? std::string() : It->second;
    }
}

bool UFunction::HasOutParams() const
{
    return std::any_of(Params.begin(), Params.end(), [](const FReflectedParam& Param) { return Param.bOut; });
}

std::string UFunction::GetMetadata(std::string_view Key) const { return FindMetadata(Metadata, Key); }
std::string FProperty::GetMetadata(std::string_view Key) const { return FindMetadata(Metadata, Key); }

FInvokeResult UFunction::Call(UObject* Self, const nlohmann::json& Args) const
{
    if (!Invoke)
    {
        return FInvokeResult::Fail(Name + ": the function has no implementation");
    }
    if (!IsStatic())
    {
        if (!Self)
        {
            return FInvokeResult::Fail(Name + ": needs an object to call it on");
        }
        if (OwnerClass && !Self->IsA(OwnerClass))
        {
            return FInvokeResult::Fail(Name + ": the object is a " + Self->GetClass()->GetName() + ", not a " +
                                       OwnerClass->GetName());
        }
    }
    if (!Args.is_null() && !Args.is_array() && !Args.is_object())
    {
        return FInvokeResult::Fail(Name + ": arguments must be an array or an object");
    }
    try
    {
        FInvokeResult Result = Invoke(IsStatic() ? nullptr : Self, Args);
        if (!Result.bOk && Result.Error.rfind(Name, 0) != 0)
        {
            Result.Error = Name + ": " + Result.Error;
        }
        return Result;
    }
    catch (const std::exception& Exception)
    {
        return FInvokeResult::Fail(Name + ": " + Exception.what());
    }
    catch (...)
    {
        return FInvokeResult::Fail(Name + ": unknown exception");
    }
}

namespace ReflectionDetail
{
    bool ArgumentFor(const nlohmann::json& Args, const std::vector<FReflectedParam>& Params, size_t ParamIndex,
                     size_t PositionalIndex, nlohmann::json& OutValue, std::string& Error)
    {
        const FReflectedParam& Param = Params[ParamIndex];
        if (Args.is_array() && PositionalIndex < Args.size())
        {
            OutValue = Args[PositionalIndex];
            return true;
        }
        if (Args.is_object())
        {
            const auto It = Args.find(Param.Name);
            if (It != Args.end())
            {
                OutValue = *It;
                return true;
            }
        }
        if (Param.Default)
        {
            OutValue = *Param.Default;
            return true;
        }
        Error = "missing argument " + Param.Name;
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// UClass

UClass::UClass(std::string InCppName, std::string InPackageName, std::type_index InType)
    : Name(StripPrefix(InCppName)), CppName(std::move(InCppName)), PackageName(std::move(InPackageName)), Type(InType)
{
}

std::string UClass::StripPrefix(std::string_view InCppName)
{
    if (InCppName.size() > 1 && (InCppName[0] == 'U' || InCppName[0] == 'A') &&
        std::isupper(static_cast<unsigned char>(InCppName[1])))
    {
        return std::string(InCppName.substr(1));
    }
    return std::string(InCppName);
}

std::string UClass::GetPathName() const { return PackageName + "." + Name; }

std::string UClass::GetScriptName() const
{
    const std::string ScriptName = GetMetadata("ScriptName");
    return ScriptName.empty() ? Name : ScriptName;
}

std::string UClass::GetMetadata(std::string_view Key) const { return FindMetadata(Metadata, Key); }

bool UClass::IsChildOf(const UClass* Other) const
{
    for (const UClass* Class = this; Class; Class = Class->SuperClass)
    {
        if (Class == Other)
        {
            return true;
        }
    }
    return false;
}

const UFunction* UClass::FindFunction(std::string_view FunctionName) const
{
    for (const UClass* Class = this; Class; Class = Class->SuperClass)
    {
        for (const UFunction& Function : Class->Functions)
        {
            if (Function.Name == FunctionName)
            {
                return &Function;
            }
        }
    }
    return nullptr;
}

const FProperty* UClass::FindProperty(std::string_view PropertyName) const
{
    for (const UClass* Class = this; Class; Class = Class->SuperClass)
    {
        for (const FProperty& Property : Class->Properties)
        {
            if (Property.Name == PropertyName)
            {
                return &Property;
            }
        }
    }
    return nullptr;
}

void UClass::AddFunction(UFunction Function)
{
    ++GRegistryVersion;
    Function.OwnerClass = this;
    for (UFunction& Existing : Functions)
    {
        if (Existing.Name == Function.Name)
        {
            Existing = std::move(Function);
            return;
        }
    }
    Functions.push_back(std::move(Function));
}

void UClass::AddProperty(FProperty Property)
{
    ++GRegistryVersion;
    for (FProperty& Existing : Properties)
    {
        if (Existing.Name == Property.Name)
        {
            Existing = std::move(Property);
            return;
        }
    }
    Properties.push_back(std::move(Property));
}

UClass* UClass::RegisterClass(std::string InCppName, std::string InPackageName, std::type_index InType, UClass* Super,
                              std::function<UObject*()> InFactory)
{
    FClassRegistry& Registry = FClassRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    UClass* Class = nullptr;
    for (const std::unique_ptr<UClass>& Existing : Registry.Classes)
    {
        if (Existing->CppName == InCppName)
        {
            Class = Existing.get();
            break;
        }
    }
    if (!Class)
    {
        Registry.Classes.push_back(std::unique_ptr<UClass>(new UClass(InCppName, InPackageName, InType)));
        Class = Registry.Classes.back().get();
    }
    // A re-registration (a module loaded again) starts from a clean record.
    Class->PackageName = std::move(InPackageName);
    Class->Type = InType;
    Class->SuperClass = Super == Class ? nullptr : Super;
    Class->Factory = std::move(InFactory);
    Class->Functions.clear();
    Class->Properties.clear();
    Class->Metadata.clear();
    Class->bRegistered = true;
    ++GRegistryVersion;
    return Class;
}

bool UClass::Unregister(std::string_view InName)
{
    FClassRegistry& Registry = FClassRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    UClass* Class = Find(InName);
    if (!Class)
    {
        return false;
    }
    ++GRegistryVersion;
    Class->bRegistered = false;
    Class->Factory = nullptr;
    Class->Functions.clear();
    Class->Properties.clear();
    return true;
}

UClass* UClass::Find(std::string_view InName)
{
    FClassRegistry& Registry = FClassRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    for (const std::unique_ptr<UClass>& Class : Registry.Classes)
    {
        if (Class->bRegistered && (Class->Name == InName || Class->CppName == InName))
        {
            return Class.get();
        }
    }
    for (const std::unique_ptr<UClass>& Class : Registry.Classes)
    {
        if (Class->bRegistered && (Class->GetScriptName() == InName || Class->GetPathName() == InName))
        {
            return Class.get();
        }
    }
    return nullptr;
}

UClass* UClass::FindByType(std::type_index InType)
{
    FClassRegistry& Registry = FClassRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    for (const std::unique_ptr<UClass>& Class : Registry.Classes)
    {
        if (Class->bRegistered && Class->Type == InType)
        {
            return Class.get();
        }
    }
    return nullptr;
}

std::vector<UClass*> UClass::GetAllClasses()
{
    FClassRegistry& Registry = FClassRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    std::vector<UClass*> Classes;
    for (const std::unique_ptr<UClass>& Class : Registry.Classes)
    {
        if (Class->bRegistered)
        {
            Classes.push_back(Class.get());
        }
    }
    return Classes;
}

// ---------------------------------------------------------------------------------------------------------------
// UObject

UClass* UObject::StaticClass()
{
    static UClass* Class = UClass::RegisterClass("UObject", "/Script/CoreUObject", typeid(UObject), nullptr,
                                                 []() -> UObject* { return new UObject(); });
    return Class;
}

UClass* UPackage::StaticClass()
{
    static UClass* Class = UClass::RegisterClass("UPackage", "/Script/CoreUObject", typeid(UPackage),
                                                 UObject::StaticClass(), []() -> UObject* { return new UPackage(); });
    return Class;
}

namespace
{
    // Register the built-in classes while the library loads.
    const bool GBuiltInClasses = (UObject::StaticClass(), UPackage::StaticClass(), true);
}

UObject::UObject()
{
    if (GContext.bActive)
    {
        FConstructionContext Context = std::move(GContext);
        GContext = FConstructionContext();   // objects this constructor creates get their own context
        Class = Context.Class;
        Outer = Context.Outer ? Context.Outer : GetTransientPackage();
        Name = std::move(Context.Name);
        bOwnedByCollector = true;
    }
    FObjectTable::Get().Add(this);
}

UObject::~UObject()
{
    FObjectTable::Get().Remove(this);
}

UClass* UObject::GetClass() const
{
    if (!Class)
    {
        Class = UClass::FindByType(typeid(*this));
        if (!Class)
        {
            Class = UObject::StaticClass();
        }
    }
    return Class;
}

const std::string& UObject::GetName() const
{
    if (Name.empty())
    {
        Name = MakeUniqueName(GetClass());
    }
    return Name;
}

UPackage* UObject::GetPackage() const
{
    const UObject* Top = this;
    while (Top->Outer)
    {
        Top = Top->Outer;
    }
    return dynamic_cast<UPackage*>(const_cast<UObject*>(Top));
}

std::string UObject::GetPathName() const
{
    if (!Outer)
    {
        return GetName();
    }
    // "/Package.Object", then ":" below the package's direct child and "." further down.
    const std::string OuterPath = Outer->GetPathName();
    const char* Separator = (Outer->Outer && !Outer->Outer->Outer) ? ":" : ".";
    return OuterPath + Separator + GetName();
}

bool UObject::IsA(const UClass* InClass) const
{
    return InClass && GetClass()->IsChildOf(InClass);
}

void UObject::AddToRoot() { bRooted = true; }
void UObject::RemoveFromRoot() { bRooted = false; }

namespace
{
    const FProperty* FindPropertyByScriptName(const UClass* Class, std::string_view PropertyName)
    {
        if (const FProperty* Property = Class->FindProperty(PropertyName))
        {
            return Property;
        }
        for (const UClass* Each = Class; Each; Each = Each->GetSuperClass())
        {
            for (const FProperty& Property : Each->GetProperties())
            {
                if (ScriptNames::ToSnakeCase(Property.Name, Property.Type == "bool") == PropertyName)
                {
                    return &Property;
                }
            }
        }
        return nullptr;
    }

    bool Failed(std::string* OutError, std::string Message)
    {
        if (OutError)
        {
            *OutError = std::move(Message);
        }
        return false;
    }
}

bool UObject::GetEditorProperty(std::string_view PropertyName, nlohmann::json& OutValue, std::string* OutError) const
{
    const FProperty* Property = FindPropertyByScriptName(GetClass(), PropertyName);
    if (!Property || !Property->Get)
    {
        return Failed(OutError, "Failed to find property '" + std::string(PropertyName) + "' for attribute '" +
                                    std::string(PropertyName) + "' on '" + GetClass()->GetName() + "'");
    }
    OutValue = Property->Get(this);
    return true;
}

bool UObject::SetEditorProperty(std::string_view PropertyName, const nlohmann::json& Value, std::string* OutError)
{
    const FProperty* Property = FindPropertyByScriptName(GetClass(), PropertyName);
    if (!Property || !Property->Set)
    {
        return Failed(OutError, "Failed to find property '" + std::string(PropertyName) + "' for attribute '" +
                                    std::string(PropertyName) + "' on '" + GetClass()->GetName() + "'");
    }
    if ((Property->Flags & (CPF_BlueprintReadOnly | CPF_EditConst)) != 0)
    {
        return Failed(OutError, "Property '" + Property->Name + "' for attribute '" + std::string(PropertyName) +
                                    "' on '" + GetClass()->GetName() + "' is read-only and cannot be set");
    }
    PreEditChange(Property);
    std::string Error;
    if (!Property->Set(this, Value, Error))
    {
        return Failed(OutError, "Property '" + Property->Name + "': " + Error);
    }
    FPropertyChangedEvent Event(Property, EPropertyChangeType::ValueSet);
    PostEditChangeProperty(Event);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Packages, lookup, collection

UPackage* GetTransientPackage()
{
    static UPackage* Package = [] {
        UPackage* Created = new UPackage();   // outside NewObject: it has no outer and is never collected
        Created->Rename("/Engine/Transient");
        Created->AddToRoot();
        return Created;
    }();
    return Package;
}

UObject* FindObjectByPath(std::string_view PathName)
{
    for (UObject* Object : FObjectTable::Get().Snapshot())
    {
        if (Object->GetPathName() == PathName)
        {
            return Object;
        }
    }
    return nullptr;
}

std::vector<UObject*> GetObjectsOfClass(const UClass* Class)
{
    std::vector<UObject*> Objects;
    for (UObject* Object : FObjectTable::Get().Snapshot())
    {
        if (Object->IsA(Class))
        {
            Objects.push_back(Object);
        }
    }
    return Objects;
}

bool IsValid(const UObject* Object)
{
    return Object && FObjectTable::Get().Resolve(Object->GetUniqueID(), Object->GetSerialNumber()) == Object;
}

int GetNumObjects()
{
    std::lock_guard Lock(FObjectTable::Get().Mutex);
    return FObjectTable::Get().NumLive;
}

UObject* NewObject(UObject* Outer, UClass* Class, std::string Name)
{
    if (!Class || !Class->Factory)
    {
        return nullptr;
    }
    ObjectDetail::BeginConstruction(Class, Outer, std::move(Name));
    UObject* Object = Class->Factory();
    ObjectDetail::EndConstruction(Object);
    return Object;
}

int CollectGarbage()
{
    const std::vector<UObject*> Objects = FObjectTable::Get().Snapshot();
    const std::unordered_set<const UObject*> Live(Objects.begin(), Objects.end());

    // Mark: start from the roots and follow outers and declared references.
    std::unordered_set<const UObject*> Reachable;
    std::vector<const UObject*> Pending;
    auto Reach = [&](const UObject* Object) {
        if (Object && Live.count(Object) && Reachable.insert(Object).second)
        {
            Pending.push_back(Object);
        }
    };
    for (const UObject* Object : Objects)
    {
        if (Object->IsRooted() || Object->StrongRefs.load() > 0 || !Object->bOwnedByCollector)
        {
            Reach(Object);
        }
    }
    std::vector<UObject*> Referenced;
    while (!Pending.empty())
    {
        const UObject* Object = Pending.back();
        Pending.pop_back();
        Reach(Object->GetOuter());
        Referenced.clear();
        Object->AddReferencedObjects(Referenced);
        for (const UObject* Each : Referenced)
        {
            Reach(Each);
        }
    }

    // Sweep: every unreachable object hears BeginDestroy before any of them is deleted.
    std::vector<UObject*> Garbage;
    for (UObject* Object : Objects)
    {
        if (!Reachable.count(Object))
        {
            Garbage.push_back(Object);
        }
    }
    for (UObject* Object : Garbage)
    {
        Object->BeginDestroy();
    }
    for (UObject* Object : Garbage)
    {
        delete Object;
    }
    return static_cast<int>(Garbage.size());
}

// ---------------------------------------------------------------------------------------------------------------
// Weak handles and JSON forms of object references

FWeakObjectHandle FWeakObjectHandle::Of(const UObject* Object)
{
    FWeakObjectHandle Handle;
    if (Object && Object->GetUniqueID() >= 0)
    {
        Handle.Index = Object->GetUniqueID();
        Handle.Serial = Object->GetSerialNumber();
    }
    return Handle;
}

UObject* FWeakObjectHandle::Resolve() const
{
    return Index < 0 ? nullptr : FObjectTable::Get().Resolve(Index, Serial);
}

FWeakObjectHandle FWeakObjectHandle::Unpack(int64_t Packed)
{
    FWeakObjectHandle Handle;
    if (Packed != 0)
    {
        Handle.Index = static_cast<int32_t>(static_cast<uint32_t>(Packed & 0xffffffff));
        Handle.Serial = static_cast<uint32_t>(static_cast<uint64_t>(Packed) >> 32);
    }
    return Handle;
}

namespace ReflectedDetail
{
    nlohmann::json ObjectToJson(const UObject* Object)
    {
        if (!Object)
        {
            return nullptr;
        }
        return nlohmann::json{{"$object", Object->GetPathName()},
                              {"$class", Object->GetClass()->GetName()},
                              {"$id", FWeakObjectHandle::Of(Object).Pack()}};
    }

    bool ObjectFromJson(const nlohmann::json& Value, UObject*& OutObject, std::string& Error)
    {
        OutObject = nullptr;
        if (Value.is_null())
        {
            return true;
        }
        if (Value.is_object() && Value.contains("$id") && Value["$id"].is_number_integer())
        {
            OutObject = FWeakObjectHandle::Unpack(Value["$id"].get<int64_t>()).Resolve();
            if (!OutObject)
            {
                Error = "the object no longer exists";
                return false;
            }
            return true;
        }
        const nlohmann::json* Path = Value.is_string() ? &Value
                                     : (Value.is_object() && Value.contains("$object")) ? &Value["$object"]
                                                                                        : nullptr;
        if (Path && Path->is_string())
        {
            OutObject = FindObjectByPath(Path->get<std::string>());
            if (!OutObject)
            {
                Error = "no object named " + Path->get<std::string>();
                return false;
            }
            return true;
        }
        Error = "expected an object";
        return false;
    }

    nlohmann::json ClassToJson(const UClass* Class)
    {
        return Class ? nlohmann::json{{"$class", Class->GetName()}} : nlohmann::json();
    }

    bool ClassFromJson(const nlohmann::json& Value, UClass*& OutClass, std::string& Error)
    {
        OutClass = nullptr;
        if (Value.is_null())
        {
            return true;
        }
        const nlohmann::json* Name = Value.is_string() ? &Value
                                     : (Value.is_object() && Value.contains("$class")) ? &Value["$class"]
                                                                                       : nullptr;
        if (Name && Name->is_string())
        {
            OutClass = UClass::Find(Name->get<std::string>());
            if (!OutClass)
            {
                Error = "no class named " + Name->get<std::string>();
                return false;
            }
            return true;
        }
        Error = "expected a class";
        return false;
    }

    std::string ClassNameOfType(const std::type_info& Type)
    {
        const UClass* Class = UClass::FindByType(Type);
        return (Class ? Class->GetCppName() : std::string("UObject")) + "*";
    }
}
