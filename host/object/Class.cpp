#include "object/Class.h"

#include "object/Enum.h"
#include "object/Package.h"
#include "object/ScriptNames.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace
{
std::atomic<uint64_t> GRegistryVersion{1};

struct FTransparentStringHash
{
    using is_transparent = void;
    size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
};

// Records are never deleted, only marked unregistered (classes) or replaced in place, so pointers stay valid.
struct FRegistry
{
    std::recursive_mutex Mutex;
    std::vector<std::unique_ptr<UClass>> Classes;
    std::vector<std::unique_ptr<UScriptStruct>> Structs;
    std::vector<std::unique_ptr<UEnum>> Enums;
    // Property and function records replaced by a re-registration stay here so no pointer dangles.
    std::vector<std::unique_ptr<FProperty>> RetiredProperties;
    // UClass::Find's answers by name, valid while the registry version is FindCacheVersion.
    std::unordered_map<std::string, UClass*, FTransparentStringHash, std::equal_to<>> FindCache;
    uint64_t FindCacheVersion = 0;
    std::vector<std::unique_ptr<UFunction>> RetiredFunctions;

    static FRegistry& Get()
    {
        static FRegistry* Instance = new FRegistry();
        return *Instance;
    }
};

std::string FindMetadata(const FMetadataMap& Metadata, std::string_view Key)
{
    const auto It = Metadata.find(std::string(Key));
    return It == Metadata.end() ? std::string() : It->second;
}
} // namespace

uint64_t UClass::GetRegistryVersion()
{
    return GRegistryVersion.load();
}
void UClass::BumpRegistryVersion()
{
    ++GRegistryVersion;
}

// ---------------------------------------------------------------------------------------------------------------
// FProperty

std::string FProperty::GetMetadata(std::string_view Key) const
{
    return FindMetadata(Metadata, Key);
}

std::optional<double> FProperty::GetNumericMetadata(std::string_view Key) const
{
    const std::string Text = GetMetadata(Key);
    if (Text.empty())
    {
        return std::nullopt;
    }
    try
    {
        size_t Used = 0;
        const double Value = std::stod(Text, &Used);
        return Used == Text.size() ? std::optional<double>(Value) : std::nullopt;
    }
    catch (...)
    {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// UStruct

UStruct::UStruct(std::string InCppName, std::string InPackageName, std::type_index InType)
    : Name(StripPrefix(InCppName)), CppName(std::move(InCppName)), PackageName(std::move(InPackageName)),
      Type(InType)
{
}

std::string UStruct::StripPrefix(std::string_view InCppName)
{
    if (InCppName.size() > 1 && std::string_view("UAFE").find(InCppName[0]) != std::string_view::npos &&
        std::isupper(static_cast<unsigned char>(InCppName[1])))
    {
        return std::string(InCppName.substr(1));
    }
    return std::string(InCppName);
}

std::string UStruct::GetMetadata(std::string_view Key) const
{
    return FindMetadata(Metadata, Key);
}

std::string UStruct::GetScriptName() const
{
    const std::string ScriptName = GetMetadata("ScriptName");
    return ScriptName.empty() ? Name : ScriptName;
}

std::vector<const FProperty*> UStruct::GetOwnProperties() const
{
    std::vector<const FProperty*> Result;
    for (const std::unique_ptr<FProperty>& Property : Properties)
    {
        Result.push_back(Property.get());
    }
    return Result;
}

std::vector<const FProperty*> UStruct::GetProperties() const
{
    std::vector<const FProperty*> Result;
    if (const UStruct* Super = GetSuperStruct())
    {
        Result = Super->GetProperties();
    }
    for (const std::unique_ptr<FProperty>& Property : Properties)
    {
        Result.push_back(Property.get());
    }
    return Result;
}

const FProperty* UStruct::FindProperty(std::string_view PropertyName) const
{
    for (const UStruct* Each = this; Each; Each = Each->GetSuperStruct())
    {
        for (const std::unique_ptr<FProperty>& Property : Each->Properties)
        {
            if (Property->Name == PropertyName)
            {
                return Property.get();
            }
        }
    }
    return FindPropertyByScriptName(PropertyName);
}

const FProperty* UStruct::FindPropertyByScriptName(std::string_view ScriptName) const
{
    for (const UStruct* Each = this; Each; Each = Each->GetSuperStruct())
    {
        for (const std::unique_ptr<FProperty>& Property : Each->Properties)
        {
            if (Property->GetScriptName() == ScriptName)
            {
                return Property.get();
            }
        }
    }
    return nullptr;
}

const FProperty* UStruct::AddProperty(FProperty Property)
{
    std::lock_guard Lock(FRegistry::Get().Mutex);
    ++GRegistryVersion;
    Property.Owner = this;
    for (std::unique_ptr<FProperty>& Existing : Properties)
    {
        if (Existing->Name == Property.Name)
        {
            FRegistry::Get().RetiredProperties.push_back(std::move(Existing));
            Existing = std::make_unique<FProperty>(std::move(Property));
            return Existing.get();
        }
    }
    Properties.push_back(std::make_unique<FProperty>(std::move(Property)));
    return Properties.back().get();
}

void UStruct::ResetRecords()
{
    FRegistry& Registry = FRegistry::Get();
    for (std::unique_ptr<FProperty>& Property : Properties)
    {
        Registry.RetiredProperties.push_back(std::move(Property));
    }
    Properties.clear();
    Metadata.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// UClass

UClass* UClass::GetSuperClass() const
{
    if (!SuperClass && SuperType)
    {
        SuperClass = FindByType(*SuperType);
    }
    return SuperClass;
}

void UClass::SetSuperType(std::type_index InSuperType, UClass* Resolved)
{
    SuperType = InSuperType;
    SuperClass = Resolved == this ? nullptr : Resolved;
    ++GRegistryVersion;
}

bool UClass::IsChildOf(const UClass* Other) const
{
    for (const UClass* Each = this; Each; Each = Each->GetSuperClass())
    {
        if (Each == Other)
        {
            return true;
        }
    }
    return false;
}

std::vector<const UFunction*> UClass::GetFunctions() const
{
    std::vector<const UFunction*> Result;
    for (const std::unique_ptr<UFunction>& Function : Functions)
    {
        Result.push_back(Function.get());
    }
    return Result;
}

UFunction* UClass::FindFunctionByName(std::string_view FunctionName) const
{
    for (const UClass* Each = this; Each; Each = Each->GetSuperClass())
    {
        for (const std::unique_ptr<UFunction>& Function : Each->Functions)
        {
            if (FName::Equals(Function->Name, FunctionName))
            {
                return Function.get();
            }
        }
    }
    return nullptr;
}

UFunction* UClass::AddFunction(UFunction Function)
{
    std::lock_guard Lock(FRegistry::Get().Mutex);
    ++GRegistryVersion;
    Function.OwnerClass = this;
    for (std::unique_ptr<UFunction>& Existing : Functions)
    {
        if (Existing->Name == Function.Name)
        {
            Existing->Native = nullptr;
            FRegistry::Get().RetiredFunctions.push_back(std::move(Existing));
            Existing = std::make_unique<UFunction>(std::move(Function));
            return Existing.get();
        }
    }
    Functions.push_back(std::make_unique<UFunction>(std::move(Function)));
    return Functions.back().get();
}

UObject* UClass::GetDefaultObject() const
{
    if (!DefaultObject && Factory)
    {
        UPackage* Package = CreatePackage(PackageName);
        DefaultObject = NewObject(Package, const_cast<UClass*>(this), FName("Default__" + Name),
                                  RF_ClassDefaultObject | RF_Public);
        if (!DefaultObject && Factory)
        {
            // Abstract classes have a default object too.
            ObjectDetail::BeginConstruction(const_cast<UClass*>(this), Package, FName("Default__" + Name),
                                            RF_ClassDefaultObject | RF_Public);
            DefaultObject = Factory();
            ObjectDetail::EndConstruction(DefaultObject);
        }
        if (DefaultObject)
        {
            DefaultObject->AddToRoot();
        }
    }
    return DefaultObject;
}

UClass* UClass::RegisterClass(std::string InCppName, std::string InPackageName, std::type_index InType,
                              std::function<UObject*()> InFactory)
{
    FRegistry& Registry = FRegistry::Get();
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
    Class->SuperClass = nullptr;
    Class->SuperType.reset();
    Class->Factory = std::move(InFactory);
    for (std::unique_ptr<UFunction>& Function : Class->Functions)
    {
        Function->Native = nullptr;
        Registry.RetiredFunctions.push_back(std::move(Function));
    }
    Class->Functions.clear();
    Class->ResetRecords();
    Class->ClassFlags = CLASS_None;
    Class->bRegistered = true;
    ++GRegistryVersion;
    return Class;
}

bool UClass::Unregister(std::string_view InName)
{
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    UClass* Class = Find(InName);
    if (!Class)
    {
        return false;
    }
    ++GRegistryVersion;
    Class->bRegistered = false;
    Class->Factory = nullptr;
    for (std::unique_ptr<UFunction>& Function : Class->Functions)
    {
        Function->Native = nullptr; // its code may be about to unload
    }
    return true;
}

int32_t UClass::UnregisterPackage(std::string_view InPackageName)
{
    std::vector<std::string> Names;
    {
        FRegistry& Registry = FRegistry::Get();
        std::lock_guard Lock(Registry.Mutex);
        for (const std::unique_ptr<UClass>& Class : Registry.Classes)
        {
            if (Class->bRegistered && Class->PackageName == InPackageName)
            {
                Names.push_back(Class->GetPathName());
            }
        }
    }
    int32_t Removed = 0;
    for (const std::string& Name : Names)
    {
        Removed += Unregister(Name) ? 1 : 0;
    }
    return Removed;
}

UClass* UClass::Find(std::string_view InName)
{
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    // Loaders ask for the same few classes thousands of times: answers are kept until the registry changes.
    if (Registry.FindCacheVersion != GRegistryVersion.load())
    {
        Registry.FindCache.clear();
        Registry.FindCacheVersion = GRegistryVersion.load();
    }
    if (const auto Cached = Registry.FindCache.find(InName); Cached != Registry.FindCache.end())
    {
        return Cached->second;
    }
    const auto Search = [&]() -> UClass*
    {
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
    };
    UClass* Found = Search();
    Registry.FindCache.emplace(std::string(InName), Found);
    return Found;
}

UClass* UClass::FindByType(std::type_index InType)
{
    FRegistry& Registry = FRegistry::Get();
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
    FRegistry& Registry = FRegistry::Get();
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

std::vector<std::string> UClass::FindUnresolvedSuperClasses()
{
    std::vector<std::string> Missing;
    for (UClass* Class : GetAllClasses())
    {
        if (Class->SuperType && !Class->GetSuperClass())
        {
            Missing.push_back(Class->CppName);
        }
    }
    return Missing;
}

// ---------------------------------------------------------------------------------------------------------------
// UScriptStruct

UScriptStruct* UScriptStruct::RegisterStruct(std::string InCppName, std::string InPackageName,
                                             std::type_index InType, size_t InSize, size_t InAlignment)
{
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    UScriptStruct* Struct = nullptr;
    for (const std::unique_ptr<UScriptStruct>& Existing : Registry.Structs)
    {
        if (Existing->CppName == InCppName)
        {
            Struct = Existing.get();
        }
    }
    if (!Struct)
    {
        Registry.Structs.push_back(
            std::unique_ptr<UScriptStruct>(new UScriptStruct(InCppName, InPackageName, InType)));
        Struct = Registry.Structs.back().get();
    }
    Struct->PackageName = std::move(InPackageName);
    Struct->Type = InType;
    Struct->Size = InSize;
    Struct->Alignment = InAlignment;
    Struct->ResetRecords();
    Struct->ScriptConstructorFields.clear();
    ++GRegistryVersion;
    return Struct;
}

UScriptStruct* UScriptStruct::FindByType(std::type_index InType)
{
    static const bool bCoreStructs = (RegisterCoreStructs(), true);
    (void)bCoreStructs;
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    for (const std::unique_ptr<UScriptStruct>& Struct : Registry.Structs)
    {
        if (Struct->Type == InType)
        {
            return Struct.get();
        }
    }
    return nullptr;
}

UScriptStruct* UScriptStruct::Find(std::string_view InName)
{
    FindByType(typeid(void)); // makes sure the engine's structs are registered
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    for (const std::unique_ptr<UScriptStruct>& Struct : Registry.Structs)
    {
        if (Struct->Name == InName || Struct->CppName == InName || Struct->GetScriptName() == InName)
        {
            return Struct.get();
        }
    }
    return nullptr;
}

std::vector<UScriptStruct*> UScriptStruct::GetAllStructs()
{
    FindByType(typeid(void));
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    std::vector<UScriptStruct*> Structs;
    for (const std::unique_ptr<UScriptStruct>& Struct : Registry.Structs)
    {
        Structs.push_back(Struct.get());
    }
    return Structs;
}

// ---------------------------------------------------------------------------------------------------------------
// UEnum

UEnum::UEnum(std::string InCppName, std::string InPackageName, std::type_index InType)
    : Name(UStruct::StripPrefix(InCppName)), CppName(std::move(InCppName)),
      PackageName(std::move(InPackageName)), Type(InType)
{
}

std::string UEnum::GetNameByValue(int64_t Value) const
{
    for (const auto& [EntryName, EntryValue] : Entries)
    {
        if (EntryValue == Value)
        {
            return EntryName;
        }
    }
    return "";
}

std::optional<int64_t> UEnum::GetValueByName(std::string_view EntryName) const
{
    for (const auto& [Each, Value] : Entries)
    {
        if (FName::Equals(Each, EntryName))
        {
            return Value;
        }
    }
    // "EBlendMode::BLEND_Opaque" names an entry too.
    const size_t Scope = EntryName.rfind("::");
    if (Scope != std::string_view::npos)
    {
        return GetValueByName(EntryName.substr(Scope + 2));
    }
    return std::nullopt;
}

std::string UEnum::GetMetadata(std::string_view Key, int32_t EntryIndex) const
{
    const auto It = Metadata.find({EntryIndex, std::string(Key)});
    return It == Metadata.end() ? std::string() : It->second;
}

void UEnum::SetMetadata(std::string Key, std::string Value, int32_t EntryIndex)
{
    Metadata[{EntryIndex, std::move(Key)}] = std::move(Value);
}

void UEnum::AddEntry(std::string EntryName, int64_t Value)
{
    ++GRegistryVersion;
    for (auto& Entry : Entries)
    {
        if (Entry.first == EntryName)
        {
            Entry.second = Value;
            return;
        }
    }
    Entries.emplace_back(std::move(EntryName), Value);
}

UEnum* UEnum::RegisterEnum(std::string InCppName, std::string InPackageName, std::type_index InType)
{
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    for (const std::unique_ptr<UEnum>& Existing : Registry.Enums)
    {
        if (Existing->CppName == InCppName)
        {
            Existing->Entries.clear();
            Existing->Metadata.clear();
            Existing->Type = InType;
            ++GRegistryVersion;
            return Existing.get();
        }
    }
    Registry.Enums.push_back(std::unique_ptr<UEnum>(new UEnum(InCppName, InPackageName, InType)));
    ++GRegistryVersion;
    return Registry.Enums.back().get();
}

UEnum* UEnum::FindByType(std::type_index InType)
{
    UScriptStruct::FindByType(typeid(void)); // the engine's enums register with its structs
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    for (const std::unique_ptr<UEnum>& Enum : Registry.Enums)
    {
        if (Enum->Type == InType)
        {
            return Enum.get();
        }
    }
    return nullptr;
}

UEnum* UEnum::Find(std::string_view InName)
{
    UScriptStruct::FindByType(typeid(void));
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    for (const std::unique_ptr<UEnum>& Enum : Registry.Enums)
    {
        if (Enum->Name == InName || Enum->CppName == InName)
        {
            return Enum.get();
        }
    }
    return nullptr;
}

std::vector<UEnum*> UEnum::GetAllEnums()
{
    UScriptStruct::FindByType(typeid(void));
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    std::vector<UEnum*> Enums;
    for (const std::unique_ptr<UEnum>& Enum : Registry.Enums)
    {
        Enums.push_back(Enum.get());
    }
    return Enums;
}
