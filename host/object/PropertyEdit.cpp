#include "object/PropertyEdit.h"

#include "object/Class.h"
#include "object/CoreUObjectDelegates.h"
#include "object/EditCondition.h"
#include "object/Enum.h"
#include "object/PropertyChange.h"
#include "object/PropertyType.h"

#include "core/StringConv.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

namespace
{
FPropertyEditResult Fail(std::string Error, EPropertyEditFailure Failure = EPropertyEditFailure::Refused)
{
    return FPropertyEditResult{false, std::move(Error), Failure};
}

std::string NotFound(const UObject* Object, std::string_view Name)
{
    // A plain name reads as written; a long one, or one with control characters, as messages show values.
    const bool bPlain =
        Name.size() <= 200 &&
        std::none_of(Name.begin(), Name.end(),
                     [](char C) { return static_cast<unsigned char>(C) < 0x20 || C == 0x7F; });
    const std::string Shown = bPlain ? "'" + std::string(Name) + "'" : StringConv::ShownInMessage(Name);
    return "Failed to find property " + Shown + " for attribute " + Shown + " on '" +
           Object->GetClass()->GetName() + "'";
}

// The member property, the leaf property (a struct member when the path goes deeper) and the leaf's address.
struct FResolvedPath
{
    const FProperty* Member = nullptr;
    const FProperty* Leaf = nullptr;
    void* Value = nullptr;
    std::string Error;
};

FResolvedPath Resolve(const UObject* Object, std::string_view Path)
{
    FResolvedPath Result;
    const size_t Dot = Path.find('.');
    const std::string_view MemberName = Path.substr(0, Dot);
    Result.Member = Object->GetClass()->FindProperty(MemberName);
    if (!Result.Member || !Result.Member->Access)
    {
        Result.Error = NotFound(Object, MemberName);
        Result.Member = nullptr;
        return Result;
    }
    Result.Leaf = Result.Member;
    Result.Value = Result.Member->ContainerPtrToValuePtr(static_cast<void*>(const_cast<UObject*>(Object)));
    std::string_view Rest = Dot == std::string_view::npos ? std::string_view() : Path.substr(Dot + 1);
    while (!Rest.empty())
    {
        const size_t Next = Rest.find('.');
        const std::string_view FieldName = Rest.substr(0, Next);
        const UScriptStruct* Struct = Result.Leaf->Type->GetStruct();
        const FProperty* Field = Struct ? Struct->FindProperty(FieldName) : nullptr;
        if (!Field)
        {
            Result.Error = "'" + Result.Leaf->Name + "' has no member '" + std::string(FieldName) + "'";
            Result.Member = nullptr;
            return Result;
        }
        Result.Value = Field->ContainerPtrToValuePtr(Result.Value);
        Result.Leaf = Field;
        Rest = Next == std::string_view::npos ? std::string_view() : Rest.substr(Next + 1);
    }
    return Result;
}

nlohmann::json ClampNumbers(const nlohmann::json& Value, std::optional<double> Min, std::optional<double> Max,
                            bool bInteger)
{
    if (Value.is_number())
    {
        double Number = Value.get<double>();
        if (std::isnan(Number))
        {
            return Value;
        }
        const double Low = Min ? (bInteger ? std::ceil(*Min) : *Min) : -INFINITY;
        const double High = Max ? (bInteger ? std::floor(*Max) : *Max) : INFINITY;
        if (Number >= Low && Number <= High)
        {
            return Value;
        }
        Number = std::clamp(Number, Low, High);
        if (bInteger)
        {
            return static_cast<int64_t>(Number);
        }
        return Number;
    }
    if (Value.is_object() || Value.is_array())
    {
        nlohmann::json Result = Value;
        for (auto& Element : Result)
        {
            Element = ClampNumbers(Element, Min, Max, bInteger);
        }
        return Result;
    }
    return Value;
}

// Where the first NaN or infinity inside Value is ("X", "Points/2/Z"; "" for Value itself) and what it is.
struct FNonFinite
{
    std::string Where;
    std::string What;
};

std::optional<FNonFinite> FindNonFinite(const nlohmann::json& Value)
{
    if (Value.is_number_float())
    {
        const double Number = Value.get<double>();
        if (std::isfinite(Number))
        {
            return std::nullopt;
        }
        return FNonFinite{"", std::isnan(Number) ? "nan" : Number > 0 ? "inf" : "-inf"};
    }
    if (Value.is_object() || Value.is_array())
    {
        size_t Index = 0;
        for (auto It = Value.begin(); It != Value.end(); ++It, ++Index)
        {
            if (std::optional<FNonFinite> Inner = FindNonFinite(It.value()))
            {
                const std::string Here = Value.is_object() ? It.key() : std::to_string(Index);
                Inner->Where = Inner->Where.empty() ? Here : Here + "/" + Inner->Where;
                return Inner;
            }
        }
    }
    return std::nullopt;
}

// The operand a condition's name stands for: a bool, integer or enum property of the object's class.
std::optional<FEditConditionOperand> ConditionOperand(const UObject* Object, std::string_view Name,
                                                      std::string& OutError)
{
    const FProperty* Found = Object->GetClass()->FindProperty(std::string(Name));
    if (!Found)
    {
        OutError = "unknown property '" + std::string(Name) + "'";
        return std::nullopt;
    }
    const FPropertyType* Type = Found->Type;
    const void* Value = Found->ContainerPtrToValuePtr(static_cast<const void*>(Object));
    FEditConditionOperand Operand;
    if (Type->Kind == EPropertyKind::Bool)
    {
        Operand.Kind = FEditConditionOperand::EKind::Bool;
        Operand.Value = *static_cast<const bool*>(Value) ? 1 : 0;
        return Operand;
    }
    const nlohmann::json Form = Type->ToValue(Value);
    if (Type->IsInteger() && Form.is_number_integer())
    {
        Operand.Kind = FEditConditionOperand::EKind::Integer;
        Operand.Value =
            Form.is_number_unsigned() ? static_cast<int64_t>(Form.get<uint64_t>()) : Form.get<int64_t>();
        return Operand;
    }
    if (const UEnum* Enum = Type->GetEnum(); Enum && Type->Kind == EPropertyKind::Enum)
    {
        const std::optional<int64_t> Entry =
            Form.is_string()
                ? Enum->GetValueByName(Form.get<std::string>())
                : (Form.is_number_integer() ? std::optional<int64_t>(Form.get<int64_t>()) : std::nullopt);
        if (Entry)
        {
            Operand.Kind = FEditConditionOperand::EKind::Enum;
            Operand.Value = *Entry;
            Operand.EnumValue = [Enum](std::string_view EntryName)
            { return Enum->GetValueByName(EntryName); };
            return Operand;
        }
    }
    OutError = "'" + std::string(Name) + "' is a " + Type->GetDisplayName() +
               ": a condition reads bool, integer and enum properties";
    return std::nullopt;
}
} // namespace

namespace FPropertyEdit
{
FDetailsRowState GetDetailsRowState(const UObject* Object, const FProperty& Property)
{
    FDetailsRowState State;
    State.bVisible = (Property.Flags & CPF_Edit) != 0;
    State.bEditable = Property.IsEditable();
    const std::string Condition = Property.GetMetadata("EditCondition");
    if (Condition.empty() || !IsValid(Object))
    {
        return State;
    }
    const FEditConditionResult Result =
        FEditCondition::Evaluate(Condition, [Object](std::string_view Name, std::string& OutError)
                                 { return ConditionOperand(Object, Name, OutError); });
    if (!Result.bOk)
    {
        State.bEditable = false;
        State.Error = "the edit condition \"" + Condition + "\" of '" + Property.Name +
                      "' cannot be evaluated: " + Result.Error;
        return State;
    }
    if (!Result.bValue)
    {
        State.bEditable = false;
        State.bVisible = State.bVisible && !Property.HasMetadata("EditConditionHides");
        State.Error = "'" + Property.Name + "' cannot be edited while \"" + Condition + "\" is false";
    }
    return State;
}
} // namespace FPropertyEdit

namespace
{
class FTemporary
{
  public:
    explicit FTemporary(const FPropertyType* InType) : Type(InType)
    {
        Memory = ::operator new(std::max<size_t>(Type->Size, 1),
                                std::align_val_t(std::max<size_t>(Type->Alignment, 1)));
        Type->Construct(Memory);
    }
    ~FTemporary()
    {
        Type->Destroy(Memory);
        ::operator delete(Memory, std::align_val_t(std::max<size_t>(Type->Alignment, 1)));
    }
    void* Get() const { return Memory; }

  private:
    const FPropertyType* Type;
    void* Memory;
};

bool HasClamps(const FProperty& Property)
{
    return Property.HasMetadata("ClampMin") || Property.HasMetadata("ClampMax");
}

FPropertyEditResult NonFiniteFailure(const FProperty& Leaf, const FNonFinite& Found)
{
    return Fail("Property '" + Leaf.Name + "': " + (Found.Where.empty() ? "" : Found.Where + ": ") +
                "expected a finite number, got " + Found.What);
}

// NaN or infinity inside a value in memory: numbers and struct members are looked at in place; anything
// else through its value form.
std::optional<FNonFinite> FindNonFiniteNative(const FPropertyType& Type, const void* Value)
{
    auto Named = [](double Number) -> std::string {
        return std::isnan(Number) ? "nan" : Number > 0 ? "inf" : "-inf";
    };
    switch (Type.Kind)
    {
    case EPropertyKind::Float:
    {
        const float Number = *static_cast<const float*>(Value);
        return std::isfinite(Number) ? std::nullopt
                                     : std::optional<FNonFinite>(FNonFinite{"", Named(Number)});
    }
    case EPropertyKind::Double:
    {
        const double Number = *static_cast<const double*>(Value);
        return std::isfinite(Number) ? std::nullopt
                                     : std::optional<FNonFinite>(FNonFinite{"", Named(Number)});
    }
    case EPropertyKind::Struct:
        if (const UScriptStruct* Struct = Type.GetStruct())
        {
            for (const FProperty* Field : Struct->GetProperties())
            {
                if (std::optional<FNonFinite> Inner =
                        FindNonFiniteNative(*Field->Type, Field->ContainerPtrToValuePtr(Value)))
                {
                    Inner->Where = Inner->Where.empty() ? Field->Name : Field->Name + "/" + Inner->Where;
                    return Inner;
                }
            }
        }
        return std::nullopt;
    case EPropertyKind::Array:
    case EPropertyKind::Map:
    case EPropertyKind::Json:
        return FindNonFinite(Type.ToValue(Value));
    default:
        return std::nullopt;
    }
}

// The checks every edit makes before looking at the value: the refusal, or nothing when the edit may go on.
std::optional<FPropertyEditResult> CheckEditable(UObject* Object, std::string_view Path,
                                                 EPropertyEditSource Source, FResolvedPath& Resolved)
{
    if (!IsValid(Object))
    {
        return Fail("the object no longer exists");
    }
    Resolved = Resolve(Object, Path);
    if (!Resolved.Member)
    {
        return Fail(Resolved.Error, EPropertyEditFailure::NotFound);
    }
    const FProperty& Member = *Resolved.Member;
    if (Source == EPropertyEditSource::Script && !Member.IsScriptWritable())
    {
        return Fail("Property '" + Member.Name + "' for attribute '" + std::string(Path) + "' on '" +
                    Object->GetClass()->GetName() + "' is read-only and cannot be set");
    }
    if (Source == EPropertyEditSource::DetailsPanel)
    {
        if (!Member.IsEditable() || !Object->CanEditChange(&Member))
        {
            return Fail("'" + Member.Name + "' cannot be edited in the details panel");
        }
        const FDetailsRowState Row = FPropertyEdit::GetDetailsRowState(Object, Member);
        if (!Row.bEditable)
        {
            return Fail(Row.Error);
        }
    }
    return std::nullopt;
}

// Modify, pre-edit, the write, post-edit and the global notification.
void Commit(UObject* Object, const FResolvedPath& Resolved, const void* NewValue)
{
    const FProperty& Member = *Resolved.Member;
    const FProperty& Leaf = *Resolved.Leaf;
    Object->Modify();
    Object->PreEditChange(&Member);
    Leaf.Type->Copy(Resolved.Value, NewValue);
    FPropertyChangedEvent Event(&Leaf, EPropertyChangeType::ValueSet, &Member);
    Object->PostEditChangeProperty(Event);
    FCoreUObjectDelegates::OnObjectPropertyChanged.Broadcast(Object, Event);
}
} // namespace

namespace FPropertyEdit
{
nlohmann::json ClampToMetadata(const FProperty& Property, const nlohmann::json& Value)
{
    const std::optional<double> Min = Property.GetNumericMetadata("ClampMin");
    const std::optional<double> Max = Property.GetNumericMetadata("ClampMax");
    if (!Min && !Max)
    {
        return Value;
    }
    const FPropertyType* Type = Property.Type;
    while (Type && Type->Kind == EPropertyKind::Array)
    {
        Type = Type->Inner;
    }
    return ClampNumbers(Value, Min, Max, Type && Type->IsInteger());
}

FPropertyEditResult SetValue(UObject* Object, std::string_view Path, const nlohmann::json& Value,
                             EPropertyEditSource Source)
{
    FResolvedPath Resolved;
    if (std::optional<FPropertyEditResult> Refused = CheckEditable(Object, Path, Source, Resolved))
    {
        return *Refused;
    }
    const FProperty& Member = *Resolved.Member;
    const FProperty& Leaf = *Resolved.Leaf;

    // Refused before clamping, which would otherwise turn infinity into a limit: a saved file cannot hold it.
    if (const std::optional<FNonFinite> Found = FindNonFinite(Value))
    {
        return NonFiniteFailure(Leaf, *Found);
    }

    // Parse into a copy first, so that a bad value changes nothing and notifies no one.
    nlohmann::json Clamped = ClampToMetadata(Leaf, Value);
    if (&Leaf != &Member)
    {
        Clamped = ClampToMetadata(Member, Clamped);
    }
    FTemporary Parsed(Leaf.Type);
    Leaf.Type->Copy(Parsed.Get(), Resolved.Value);
    std::string Error;
    if (!Leaf.Type->FromValue(Clamped, Parsed.Get(), Error))
    {
        return Fail("Property '" + Leaf.Name + "': " + Error);
    }
    Commit(Object, Resolved, Parsed.Get());
    return FPropertyEditResult{true, ""};
}

FPropertyEditResult SetNativeValue(UObject* Object, std::string_view Path, const FPropertyType* Type,
                                   const void* Value, EPropertyEditSource Source)
{
    FResolvedPath Resolved;
    if (std::optional<FPropertyEditResult> Refused = CheckEditable(Object, Path, Source, Resolved))
    {
        return *Refused;
    }
    const FProperty& Member = *Resolved.Member;
    const FProperty& Leaf = *Resolved.Leaf;
    if (Type != Leaf.Type)
    {
        return Fail("Property '" + Leaf.Name + "': expected a " + Leaf.Type->GetDisplayName() + ", got a " +
                    (Type ? Type->GetDisplayName() : std::string("value of no type")));
    }
    if (const std::optional<FNonFinite> Found = FindNonFiniteNative(*Type, Value))
    {
        return NonFiniteFailure(Leaf, *Found);
    }
    if (HasClamps(Leaf) || HasClamps(Member))
    {
        return SetValue(Object, Path, Type->ToValue(Value), Source); // the clamps work on the value form
    }
    Commit(Object, Resolved, Value);
    return FPropertyEditResult{true, ""};
}

FPropertyEditResult FindValue(const UObject* Object, std::string_view Path, const FProperty*& OutLeaf,
                              const void*& OutValue)
{
    if (!IsValid(Object))
    {
        return Fail("the object no longer exists");
    }
    const FResolvedPath Resolved = Resolve(Object, Path);
    if (!Resolved.Member)
    {
        return Fail(Resolved.Error, EPropertyEditFailure::NotFound);
    }
    OutLeaf = Resolved.Leaf;
    OutValue = Resolved.Value;
    return FPropertyEditResult{true, ""};
}

FPropertyEditResult GetValue(const UObject* Object, std::string_view Path, nlohmann::json& OutValue)
{
    if (!IsValid(Object))
    {
        return Fail("the object no longer exists");
    }
    const FResolvedPath Resolved = Resolve(Object, Path);
    if (!Resolved.Member)
    {
        return Fail(Resolved.Error, EPropertyEditFailure::NotFound);
    }
    OutValue = Resolved.Leaf->Type->ToValue(Resolved.Value);
    return FPropertyEditResult{true, ""};
}

void NotifyAround(UObject* Object, const FProperty* Property, const std::function<void()>& Change)
{
    Object->Modify();
    Object->PreEditChange(Property);
    Change();
    FPropertyChangedEvent Event(Property, EPropertyChangeType::ValueSet);
    Object->PostEditChangeProperty(Event);
    FCoreUObjectDelegates::OnObjectPropertyChanged.Broadcast(Object, Event);
}
} // namespace FPropertyEdit
