#include "object/ObjectSerializer.h"

#include "object/Class.h"
#include "object/PropertyType.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace
{
bool IsSaved(const FProperty& Property)
{
    return Property.Type && !Property.HasAnyPropertyFlags(CPF_Transient | CPF_SkipSerialization);
}

// A parsed value waiting to be written. Small values live inside it; larger or over-aligned ones on the heap.
struct FPending
{
    static constexpr size_t InlineSize = 64;
    static constexpr size_t InlineAlignment = 16;

    const FProperty* Property = nullptr;
    void* Memory = nullptr;
    alignas(InlineAlignment) unsigned char Inline[InlineSize];

    FPending() = default;
    FPending(const FPending&) = delete;
    FPending& operator=(const FPending&) = delete;

    // Constructs Property's type in this slot.
    void Construct(const FProperty* InProperty)
    {
        Property = InProperty;
        const FPropertyType* Type = Property->Type;
        Memory = IsInline() ? static_cast<void*>(Inline)
                            : ::operator new(std::max<size_t>(Type->Size, 1), std::align_val_t(Alignment()));
        Type->Construct(Memory);
    }

    ~FPending()
    {
        if (Memory)
        {
            Property->Type->Destroy(Memory);
            if (!IsInline())
            {
                ::operator delete(Memory, std::align_val_t(Alignment()));
            }
        }
    }

  private:
    size_t Alignment() const { return std::max<size_t>(Property->Type->Alignment, 1); }
    bool IsInline() const { return Property->Type->Size <= InlineSize && Alignment() <= InlineAlignment; }
};
} // namespace

namespace
{
thread_local int GLoadDepth = 0;
}

FLoadScope::FLoadScope()
{
    ++GLoadDepth;
}
FLoadScope::~FLoadScope()
{
    --GLoadDepth;
}
bool FLoadScope::IsLoading()
{
    return GLoadDepth > 0;
}

namespace FObjectSerializer
{
std::string JoinErrorPath(std::string Path, std::string_view Error)
{
    // The value form reports where inside a value it failed as ".Member: ", "[3]: " or "[\"key\"]: ".
    while (!Error.empty())
    {
        size_t End = std::string_view::npos;
        std::string Segment;
        if (Error[0] == '.')
        {
            End = Error.find(": ");
            Segment = std::string(Error.substr(1, End - 1));
        }
        else if (Error.rfind("[\"", 0) == 0)
        {
            End = Error.find("\"]: ");
            Segment = End == std::string_view::npos ? "" : std::string(Error.substr(2, End - 2));
            End = End == std::string_view::npos ? End : End + 2;
        }
        else if (Error[0] == '[')
        {
            End = Error.find("]: ");
            Segment = End == std::string_view::npos ? "" : std::string(Error.substr(1, End - 1));
            End = End == std::string_view::npos ? End : End + 1;
        }
        if (End == std::string_view::npos)
        {
            break;
        }
        Path += "/" + Segment;
        Error.remove_prefix(End + 2);
    }
    return Path + ": " + std::string(Error);
}

nlohmann::json SaveProperties(const UObject* Object, bool bOnlyChanged, const UObject* Archetype)
{
    nlohmann::json Properties = nlohmann::json::object();
    if (!Object)
    {
        return Properties;
    }
    const UObject* Default = !bOnlyChanged ? nullptr
                             : Archetype   ? Archetype
                                           : Object->GetClass()->GetDefaultObject();
    if (Default == Object)
    {
        Default = nullptr;
    }
    for (const FProperty* Property : Object->GetClass()->GetProperties())
    {
        if (!IsSaved(*Property))
        {
            continue;
        }
        const void* Value = Property->ContainerPtrToValuePtr(static_cast<const void*>(Object));
        if (Default && Default->GetClass() == Object->GetClass() &&
            Property->Type->Identical(Value,
                                      Property->ContainerPtrToValuePtr(static_cast<const void*>(Default))))
        {
            continue;
        }
        Properties[Property->Name] = Property->Type->ToValue(Value, EValueFormOptions::ObjectsAsPaths);
    }
    return Properties;
}

bool LoadProperties(UObject* Object, const nlohmann::json& Properties, const std::string& JsonPath,
                    std::string& OutError)
{
    if (Properties.is_null())
    {
        return true;
    }
    if (!Properties.is_object())
    {
        OutError = JsonPath + ": expected an object of properties";
        return false;
    }
    // All values are parsed before any is written, so a failure leaves the object as it was.
    const std::unique_ptr<FPending[]> Parsed(new FPending[Properties.size()]);
    size_t Count = 0;
    const UClass* Class = Object->GetClass();
    for (auto It = Properties.begin(); It != Properties.end(); ++It)
    {
        const FProperty* Property = Class->FindProperty(It.key());
        if (!Property || !IsSaved(*Property))
        {
            OutError =
                JsonPath + "/" + It.key() + ": " + Class->GetName() + " has no saved property of that name";
            return false;
        }
        FPending& Pending = Parsed[Count++];
        Pending.Construct(Property);
        const FPropertyType* Type = Property->Type;
        Type->Copy(Pending.Memory, Property->ContainerPtrToValuePtr(static_cast<void*>(Object)));
        std::string Error;
        if (!Type->FromValue(It.value(), Pending.Memory, Error))
        {
            OutError = FObjectSerializer::JoinErrorPath(JsonPath + "/" + It.key(), Error);
            return false;
        }
    }
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const FPending& Pending = Parsed[Index];
        Pending.Property->Type->Copy(Pending.Property->ContainerPtrToValuePtr(static_cast<void*>(Object)),
                                     Pending.Memory);
    }
    return true;
}
} // namespace FObjectSerializer
