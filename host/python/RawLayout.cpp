#include "python/RawLayout.h"

#include "object/PropertyType.h"
#include "object/Struct.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace
{
std::optional<FRawLayout> NumberLayout(EPropertyKind Kind)
{
    switch (Kind)
    {
    case EPropertyKind::Bool:
        return FRawLayout{'?', 1, 1, false, false};
    case EPropertyKind::Int8:
        return FRawLayout{'b', 1, 1, false, false};
    case EPropertyKind::UInt8:
        return FRawLayout{'B', 1, 1, false, false};
    case EPropertyKind::Int16:
        return FRawLayout{'h', 1, 2, false, false};
    case EPropertyKind::UInt16:
        return FRawLayout{'H', 1, 2, false, false};
    case EPropertyKind::Int32:
        return FRawLayout{'i', 1, 4, false, false};
    case EPropertyKind::UInt32:
        return FRawLayout{'I', 1, 4, false, false};
    case EPropertyKind::Int64:
        return FRawLayout{'q', 1, 8, false, false};
    case EPropertyKind::UInt64:
        return FRawLayout{'Q', 1, 8, false, false};
    case EPropertyKind::Float:
        return FRawLayout{'f', 1, 4, false, true};
    case EPropertyKind::Double:
        return FRawLayout{'d', 1, 8, false, true};
    default:
        return std::nullopt;
    }
}

// A struct of numbers of one kind, each member right after the previous one and nothing else in it.
std::optional<FRawLayout> StructLayout(const FPropertyType& Type)
{
    const UScriptStruct* Struct = Type.GetStruct();
    if (!Struct)
    {
        return std::nullopt;
    }
    const std::vector<const FProperty*> Fields = Struct->GetProperties();
    if (Fields.empty())
    {
        return std::nullopt;
    }
    std::optional<FRawLayout> Member = NumberLayout(Fields.front()->Type->Kind);
    if (!Member || Member->Format == '?')
    {
        return std::nullopt;
    }
    // Where each member sits, from the addresses the fields find inside a real value.
    std::vector<std::max_align_t> Storage(Type.Size / sizeof(std::max_align_t) + 1);
    auto* Base = reinterpret_cast<std::byte*>(Storage.data());
    Type.Construct(Base);
    bool bPacked = true;
    for (size_t Index = 0; Index < Fields.size() && bPacked; ++Index)
    {
        const FProperty* Field = Fields[Index];
        bPacked = Field->Type->Kind == Fields.front()->Type->Kind && Field->Access &&
                  static_cast<std::byte*>(Field->ContainerPtrToValuePtr(static_cast<void*>(Base))) - Base ==
                      static_cast<std::ptrdiff_t>(Index * Member->ComponentSize);
    }
    Type.Destroy(Base);
    if (!bPacked)
    {
        return std::nullopt;
    }
    if (Type.Size != Fields.size() * Member->ComponentSize)
    {
        return std::nullopt;
    }
    Member->Components = Fields.size();
    Member->bStruct = true;
    return Member;
}
} // namespace

const FRawLayout* RawLayoutOf(const FPropertyType* Type)
{
    if (!Type)
    {
        return nullptr;
    }
    static std::mutex Mutex;
    static std::unordered_map<const FPropertyType*, std::optional<FRawLayout>> Layouts;
    std::lock_guard<std::mutex> Lock(Mutex);
    auto It = Layouts.find(Type);
    if (It == Layouts.end())
    {
        std::optional<FRawLayout> Layout =
            Type->Kind == EPropertyKind::Struct ? StructLayout(*Type) : NumberLayout(Type->Kind);
        It = Layouts.emplace(Type, Layout).first;
    }
    return It->second ? &*It->second : nullptr;
}
