#include "object/ScriptDefinedEnum.h"

#include "object/Enum.h"
#include "object/PropertyType.h"
#include "object/ScriptDefinedClass.h"
#include "object/TypeOf.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace
{
// What every script-defined enum registers as its C++ type: none of them has one.
struct FScriptEnumTag
{
};

// A one-byte value naming an entry of its enum.
class FScriptEnumType : public FPropertyType
{
  public:
    explicit FScriptEnumType(UEnum* InEnum) : Enum(InEnum)
    {
        Kind = EPropertyKind::Enum;
        Size = 1;
        Alignment = 1;
    }
    UEnum* GetEnum() const override { return Enum; }
    void Construct(void* Value) const override
    {
        *static_cast<uint8_t*>(Value) =
            Enum->GetEntries().empty() ? 0 : static_cast<uint8_t>(Enum->GetEntries().front().second);
    }
    void Destroy(void*) const override {}
    void Copy(void* Destination, const void* Source) const override
    {
        *static_cast<uint8_t*>(Destination) = *static_cast<const uint8_t*>(Source);
    }
    bool Identical(const void* A, const void* B) const override
    {
        return *static_cast<const uint8_t*>(A) == *static_cast<const uint8_t*>(B);
    }
    nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
    {
        return TypeDetail::EnumToValue(Enum, *static_cast<const uint8_t*>(Value));
    }
    bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
    {
        int64_t Raw = 0;
        if (!TypeDetail::EnumFromValue(Enum, Form, Raw, Error))
        {
            return false;
        }
        if (Raw < 0 || Raw > 255)
        {
            Error = std::to_string(Raw) + " is not a value of " + Enum->GetCppName();
            return false;
        }
        *static_cast<uint8_t*>(Value) = static_cast<uint8_t>(Raw);
        return true;
    }
    bool ToText(const void* Value, std::string& OutText) const override
    {
        const nlohmann::json Form = ToValue(Value, EValueFormOptions::None);
        OutText = Form.is_string() ? Form.get<std::string>() : Form.dump();
        return true;
    }
    bool FromText(const std::string& Text, void* Value, std::string& Error) const override
    {
        return FromValue(nlohmann::json(Text), Value, Error);
    }

  protected:
    std::string GetLeafDisplayName() const override { return Enum->GetCppName(); }

  private:
    UEnum* Enum;
};

bool IsIdentifier(const std::string& Name)
{
    return !Name.empty() && !std::isdigit(static_cast<unsigned char>(Name[0])) &&
           std::all_of(Name.begin(), Name.end(),
                       [](char Each)
                       { return std::isalnum(static_cast<unsigned char>(Each)) || Each == '_'; });
}

// One value type per enum, kept through the process's exit (the last garbage collection still reads types).
struct FEnumTypes
{
    std::mutex Mutex;
    std::map<const UEnum*, std::unique_ptr<FScriptEnumType>> Types;
    static FEnumTypes& Get()
    {
        static auto* const Types = new FEnumTypes();
        return *Types;
    }
};
} // namespace

namespace FScriptDefinedEnums
{
UEnum* DefineEnum(const std::string& Name, const std::vector<FScriptEntry>& Entries, std::string& OutError)
{
    if (!IsIdentifier(Name))
    {
        OutError = "'" + Name + "' cannot name an enum (letters, digits and '_' only)";
        return nullptr;
    }
    if (const UEnum* Existing = UEnum::Find(Name);
        Existing && Existing->GetPackageName() != FScriptDefinedClasses::PackageName)
    {
        OutError = "enum '" + Name + "' would replace the engine's enum of that name; choose another name";
        return nullptr;
    }
    std::set<std::string> Names;
    std::set<int64_t> Values;
    for (const FScriptEntry& Entry : Entries)
    {
        if (!IsIdentifier(Entry.Name) || !Names.insert(Entry.Name).second)
        {
            OutError = "enum '" + Name + "': '" + Entry.Name + "' cannot name a value or is used twice";
            return nullptr;
        }
        if (Entry.Value < 0 || Entry.Value > 255 || !Values.insert(Entry.Value).second)
        {
            OutError = "enum '" + Name + "': value " + std::to_string(Entry.Value) + " of '" + Entry.Name +
                       "' is outside 0 to 255 or used twice";
            return nullptr;
        }
    }
    UEnum* Enum = UEnum::RegisterEnum("E" + Name, std::string(FScriptDefinedClasses::PackageName),
                                      typeid(FScriptEnumTag));
    for (size_t Index = 0; Index < Entries.size(); ++Index)
    {
        Enum->AddEntry(Entries[Index].Name, Entries[Index].Value);
        for (const auto& [Key, Value] : Entries[Index].Metadata)
        {
            Enum->SetMetadata(Key, Value, static_cast<int32_t>(Index));
        }
    }
    FEnumTypes& Types = FEnumTypes::Get();
    std::lock_guard Lock(Types.Mutex);
    std::unique_ptr<FScriptEnumType>& Type = Types.Types[Enum];
    if (!Type)
    {
        Type = std::make_unique<FScriptEnumType>(Enum);
    }
    return Enum;
}

const FPropertyType* ValueTypeOf(const UEnum* Enum)
{
    FEnumTypes& Types = FEnumTypes::Get();
    std::lock_guard Lock(Types.Mutex);
    const auto It = Types.Types.find(Enum);
    return It == Types.Types.end() ? nullptr : It->second.get();
}
} // namespace FScriptDefinedEnums
