#include "object/ScriptDefinedClass.h"

#include "object/Class.h"
#include "object/ClassBuilder.h"
#include "object/ObjectTable.h"
#include "object/PropertyType.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace
{
// One property's value for one object, in memory laid out as the property's type says.
class FValueSlot
{
  public:
    explicit FValueSlot(const FPropertyType* InType) : Type(InType)
    {
        Memory = ::operator new(Type->Size ? Type->Size : 1, std::align_val_t(Type->Alignment));
        Type->Construct(Memory);
    }
    ~FValueSlot()
    {
        Type->Destroy(Memory);
        ::operator delete(Memory, std::align_val_t(Type->Alignment));
    }
    FValueSlot(const FValueSlot&) = delete;
    FValueSlot& operator=(const FValueSlot&) = delete;
    void* Get() const { return Memory; }

  private:
    const FPropertyType* Type;
    void* Memory = nullptr;
};

// The values of script properties, by object (slot and serial, so a reused slot starts afresh) and property.
struct FValueStore
{
    using FObjectKey = std::pair<int32_t, uint32_t>;
    std::mutex Mutex;
    std::map<std::pair<FObjectKey, uint64_t>, std::unique_ptr<FValueSlot>> Values;
    uint64_t NextPropertyId = 1;
    uint32_t SlotsSinceRelease = 0; // new values since deleted objects' values were last freed
    // A class defined again (its script ran again) keeps its objects' values of properties whose name and
    // type stayed the same.
    std::map<std::pair<std::string, const FPropertyType*>, uint64_t> PropertyIds;

    // Kept through the process's exit: the last garbage collection at exit still reads the values.
    static FValueStore& Get()
    {
        static auto* const Store = new FValueStore();
        return *Store;
    }
};

// How many new values accumulate before the values of deleted objects are freed.
constexpr uint32_t ReleaseEvery = 4096;

// C++ class names carry a prefix: actors 'A', everything else 'U', as the classes they derive from.
std::string CppNameFor(const std::string& Name, const UClass* Super)
{
    const char Prefix = !Super->GetCppName().empty() && Super->GetCppName()[0] == 'A' ? 'A' : 'U';
    return std::string(1, Prefix) + Name;
}

bool IsIdentifier(const std::string& Name)
{
    if (Name.empty() || std::isdigit(static_cast<unsigned char>(Name[0])))
    {
        return false;
    }
    for (const char Each : Name)
    {
        if (!std::isalnum(static_cast<unsigned char>(Each)) && Each != '_')
        {
            return false;
        }
    }
    return true;
}
} // namespace

namespace FScriptDefinedClasses
{
int32_t ReleaseValuesOfDeletedObjects()
{
    FValueStore& Store = FValueStore::Get();
    std::vector<FValueStore::FObjectKey> Objects;
    {
        std::lock_guard Lock(Store.Mutex);
        Store.SlotsSinceRelease = 0;
        for (const auto& [Key, Slot] : Store.Values)
        {
            if (Objects.empty() || Objects.back() != Key.first)
            {
                Objects.push_back(Key.first);
            }
        }
    }
    // Asked without the store's lock: the object table has a lock of its own.
    std::vector<FValueStore::FObjectKey> Deleted;
    for (const FValueStore::FObjectKey& Object : Objects)
    {
        if (!FObjectTable::Get().Resolve(Object.first, Object.second))
        {
            Deleted.push_back(Object);
        }
    }
    int32_t Released = 0;
    std::lock_guard Lock(Store.Mutex);
    for (const FValueStore::FObjectKey& Object : Deleted)
    {
        auto It = Store.Values.lower_bound({Object, 0});
        while (It != Store.Values.end() && It->first.first == Object)
        {
            It = Store.Values.erase(It);
            ++Released;
        }
    }
    return Released;
}

UClass* DefineClass(const std::string& Name, UClass* Super, std::string& OutError)
{
    if (!IsIdentifier(Name))
    {
        OutError = "'" + Name + "' cannot name a class (letters, digits and '_' only)";
        return nullptr;
    }
    if (!Super || !Super->IsRegistered())
    {
        OutError = "class '" + Name + "' needs a registered base class";
        return nullptr;
    }
    if (const UClass* Existing = UClass::Find(Name); Existing && !IsScriptDefined(Existing))
    {
        OutError = "class '" + Name + "' would replace the engine's class of that name; choose another name";
        return nullptr;
    }
    // Objects of the class are objects of its nearest C++ class: the super's factory makes them, and the
    // class shares its C++ type, so an object keeps the class NewObject gave it.
    UClass* Base = Super;
    auto Factory = [Base]() { return Base->CreateObjectInstance(); };
    UClass* Class = UClass::RegisterClass(CppNameFor(Name, Super), std::string(PackageName),
                                          Super->GetTypeIndex(), Factory);
    Class->SetSuperType(Super->GetTypeIndex(), Super);
    return Class;
}

bool IsScriptDefined(const UClass* Class)
{
    return Class && Class->GetPackageName() == PackageName;
}

bool IsScriptClassPath(std::string_view ClassName)
{
    return ClassName.size() > PackageName.size() && ClassName.substr(0, PackageName.size()) == PackageName &&
           ClassName[PackageName.size()] == '.';
}

std::string NotDefinedYetMessage(std::string_view ClassName)
{
    return "the Python class \"" + std::string(ClassName) +
           "\" is not defined yet: run the script that defines it before loading the level";
}

const FProperty* AddProperty(UClass* Class, const std::string& Name, const FPropertyType* Type,
                             const nlohmann::json& Default, FMetadataMap Metadata, std::string& OutError)
{
    if (!IsScriptDefined(Class) || !Type)
    {
        OutError = "property '" + Name + "' needs a script-defined class and a type";
        return nullptr;
    }
    if (!IsIdentifier(Name))
    {
        OutError = "'" + Name + "' cannot name a property (letters, digits and '_' only)";
        return nullptr;
    }
    if (Class->FindProperty(Name) || Class->FindPropertyByScriptName(Name))
    {
        OutError =
            "property '" + Name + "' is already defined on '" + Class->GetName() + "' or its base classes";
        return nullptr;
    }
    if (!Default.is_null())
    {
        // Checked once here, so that every later object starts from a value its type accepts.
        FValueSlot Probe(Type);
        std::string Why;
        if (!Type->FromValue(Default, Probe.Get(), Why))
        {
            OutError = "the default of property '" + Name + "' does not fit its type " +
                       Type->GetDisplayName() + ": " + Why;
            return nullptr;
        }
    }
    FValueStore& Store = FValueStore::Get();
    uint64_t PropertyId = 0;
    {
        std::lock_guard Lock(Store.Mutex);
        uint64_t& Id = Store.PropertyIds[{Class->GetPathName() + ":" + Name, Type}];
        if (Id == 0)
        {
            Id = Store.NextPropertyId++;
        }
        PropertyId = Id;
    }
    FProperty Property;
    Property.Name = Name;
    Property.Type = Type;
    Property.Metadata = std::move(Metadata);
    Property.Access = [Type, Default, PropertyId](void* Container) -> void*
    {
        const UObject* Object = static_cast<const UObject*>(Container);
        FValueStore& Values = FValueStore::Get();
        void* Value = nullptr;
        bool bRelease = false;
        {
            std::lock_guard Lock(Values.Mutex);
            const auto Key =
                std::make_pair(std::make_pair(Object->GetUniqueID(), Object->GetSerialNumber()), PropertyId);
            std::unique_ptr<FValueSlot>& Slot = Values.Values[Key];
            if (!Slot)
            {
                Slot = std::make_unique<FValueSlot>(Type);
                std::string Ignored;
                if (!Default.is_null())
                {
                    Type->FromValue(Default, Slot->Get(), Ignored); // checked when the property was added
                }
                bRelease = ++Values.SlotsSinceRelease >= ReleaseEvery;
            }
            Value = Slot->Get();
        }
        if (bRelease)
        {
            ReleaseValuesOfDeletedObjects();
        }
        return Value;
    };
    const FProperty* Added = Class->AddProperty(std::move(Property));
    UClass::BumpRegistryVersion();
    return Added;
}

const UFunction* AddFunction(UClass* Class, const std::string& Name,
                             const std::vector<FScriptParameter>& Parameters, const FPropertyType* ReturnType,
                             FMetadataMap Metadata, UFunction::FNativeThunk Native, std::string& OutError)
{
    if (!IsScriptDefined(Class) || !IsIdentifier(Name))
    {
        OutError =
            "function '" + Name + "' needs a script-defined class and a name of letters, digits and '_'";
        return nullptr;
    }
    UFunction Function;
    Function.Name = Name;
    Function.Flags = FUNC_Public | FUNC_BlueprintCallable;
    Function.Metadata = std::move(Metadata);
    for (const auto& [ParameterName, Type] : Parameters)
    {
        if (!Type || !IsIdentifier(ParameterName))
        {
            OutError = "function '" + Name + "': parameter '" + ParameterName + "' needs a name and a type";
            return nullptr;
        }
        ReflectionDetail::AddParameter(Function, ParameterName, Type, CPF_Parm, std::nullopt);
    }
    if (ReturnType)
    {
        ReflectionDetail::AddParameter(Function, "ReturnValue", ReturnType,
                                       CPF_Parm | CPF_OutParm | CPF_ReturnParm, std::nullopt);
    }
    ReflectionDetail::FinishParameters(Function);
    Function.Native = std::move(Native);
    const UFunction* Added = Class->AddFunction(std::move(Function));
    UClass::BumpRegistryVersion();
    return Added;
}
} // namespace FScriptDefinedClasses
