#include "object/PropertyType.h"

#include "object/Class.h"
#include "object/CoreUObjectDelegates.h"
#include "object/Enum.h"
#include "object/PropertyChange.h"
#include "object/ScriptNames.h"
#include "object/TypeOf.h"
#include "object/WeakObjectPtr.h"

#include "core/StringConv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string FPropertyType::GetDisplayName() const
{
    switch (Kind)
    {
    case EPropertyKind::Bool:
        return "bool";
    case EPropertyKind::Int8:
        return "int8";
    case EPropertyKind::Int16:
        return "int16";
    case EPropertyKind::Int32:
        return "int32";
    case EPropertyKind::Int64:
        return "int64";
    case EPropertyKind::UInt8:
        return "uint8";
    case EPropertyKind::UInt16:
        return "uint16";
    case EPropertyKind::UInt32:
        return "uint32";
    case EPropertyKind::UInt64:
        return "uint64";
    case EPropertyKind::Float:
        return "float";
    case EPropertyKind::Double:
        return "double";
    case EPropertyKind::String:
        return "FString";
    case EPropertyKind::Name:
        return "FName";
    case EPropertyKind::Array:
        return "TArray<" + Inner->GetDisplayName() + ">";
    case EPropertyKind::Map:
        return "TMap<" + Key->GetDisplayName() + "," + Inner->GetDisplayName() + ">";
    default:
        return GetLeafDisplayName();
    }
}

bool FPropertyType::ToText(const void*, std::string& OutText) const
{
    OutText.clear();
    return false;
}

bool FPropertyType::FromText(const std::string&, void*, std::string& Error) const
{
    Error = GetDisplayName() + " cannot be a map key";
    return false;
}

std::string FProperty::GetScriptName() const
{
    return ScriptNames::ToSnakeCase(Name, Type && Type->Kind == EPropertyKind::Bool);
}

std::string FPropertyChangedEvent::GetPropertyName() const
{
    return Property ? Property->Name : std::string();
}
std::string FPropertyChangedEvent::GetMemberPropertyName() const
{
    return MemberProperty ? MemberProperty->Name : std::string();
}

TMulticastDelegate<UObject*, FPropertyChangedEvent&> FCoreUObjectDelegates::OnObjectPropertyChanged;
TMulticastDelegate<UObject*> FCoreUObjectDelegates::OnObjectModified;
TMulticastDelegate<> FCoreUObjectDelegates::OnUndoRedo;

namespace TypeDetail
{
UScriptStruct* StructOfType(std::type_index Type)
{
    return UScriptStruct::FindByType(Type);
}
UEnum* EnumOfType(std::type_index Type)
{
    return UEnum::FindByType(Type);
}

std::string TypeNameOf(std::type_index Type, char Prefix)
{
    if (const UClass* Class = UClass::FindByType(Type))
    {
        return Class->GetCppName();
    }
    if (const UScriptStruct* Struct = UScriptStruct::FindByType(Type))
    {
        return Struct->GetCppName();
    }
    if (const UEnum* Enum = UEnum::FindByType(Type))
    {
        return Enum->GetCppName();
    }
    return std::string(1, Prefix) + "Unregistered";
}

bool SoftPathFromValue(const nlohmann::json& Form, const UClass* Required, FSoftObjectPath& Out,
                       std::string& Error)
{
    if (Form.is_null())
    {
        Out = FSoftObjectPath();
        return true;
    }
    if (Form.is_object() && (Form.contains("$object") || Form.contains("$id")))
    {
        UObject* Object = nullptr;
        if (!ObjectFromValue(Form, Required, Object, Error))
        {
            return false;
        }
        Out = FSoftObjectPath(Object);
        return true;
    }
    if (!Form.is_string())
    {
        Error = "expected an object path";
        return false;
    }
    Out = FSoftObjectPath(Form.get<std::string>());
    return true;
}

std::string NotFiniteMessage(double Number, double Largest)
{
    char Text[96];
    if (std::isnan(Number))
    {
        return "expected a finite number, got nan";
    }
    if (std::isinf(Number))
    {
        return Number > 0 ? "expected a finite number, got inf" : "expected a finite number, got -inf";
    }
    std::snprintf(Text, sizeof(Text), "%.17g is beyond the largest value this number can hold (%.9g)", Number,
                  Largest);
    return Text;
}

double ShortestFloat(float Value)
{
    if (!std::isfinite(Value))
    {
        return static_cast<double>(Value);
    }
    char Text[32];
    for (int Digits = 6; Digits < 9; ++Digits)
    {
        std::snprintf(Text, sizeof(Text), "%.*g", Digits, static_cast<double>(Value));
        if (std::strtof(Text, nullptr) == Value)
        {
            return std::strtod(Text, nullptr);
        }
    }
    return static_cast<double>(Value);
}

nlohmann::json ObjectToValue(const UObject* Object, EValueFormOptions Options)
{
    if (!IsValid(Object))
    {
        return nullptr;
    }
    if (static_cast<uint32_t>(Options) & static_cast<uint32_t>(EValueFormOptions::ObjectsAsPaths))
    {
        return Object->GetPathName();
    }
    return nlohmann::json{{"$object", Object->GetPathName()},
                          {"$class", Object->GetClass()->GetName()},
                          {"$id", FWeakObjectHandle::Of(Object).Pack()}};
}

bool ObjectFromValue(const nlohmann::json& Form, const UClass* Required, UObject*& Out, std::string& Error)
{
    Out = nullptr;
    if (Form.is_null())
    {
        return true;
    }
    UObject* Found = nullptr;
    if (Form.is_object() && Form.contains("$id") && Form["$id"].is_number_integer())
    {
        Found = FWeakObjectHandle::Unpack(Form["$id"].get<int64_t>()).Resolve();
        if (!Found)
        {
            Error = "the object no longer exists";
            return false;
        }
    }
    else
    {
        const nlohmann::json* Path = Form.is_string()                                 ? &Form
                                     : (Form.is_object() && Form.contains("$object")) ? &Form["$object"]
                                                                                      : nullptr;
        if (!Path || !Path->is_string())
        {
            Error = "expected an object (a path name)";
            return false;
        }
        Found = FSoftObjectPath(Path->get<std::string>()).TryLoad(&Error);
        if (!Found)
        {
            if (Error.empty())
            {
                Error = "no object named " + StringConv::ShownInMessage(Path->get<std::string>());
            }
            return false;
        }
    }
    if (Required && !Found->IsA(Required))
    {
        Error = Found->GetPathName() + " is a " + Found->GetClass()->GetCppName() + ", not a " +
                Required->GetCppName();
        return false;
    }
    Out = Found;
    return true;
}

nlohmann::json ClassToValue(const UClass* Class, EValueFormOptions Options)
{
    if (!Class)
    {
        return nullptr;
    }
    if (static_cast<uint32_t>(Options) & static_cast<uint32_t>(EValueFormOptions::ObjectsAsPaths))
    {
        return Class->GetName();
    }
    return nlohmann::json{{"$class", Class->GetName()}};
}

bool ClassFromValue(const nlohmann::json& Form, const UClass* Required, UClass*& Out, std::string& Error)
{
    Out = nullptr;
    if (Form.is_null())
    {
        return true;
    }
    const nlohmann::json* Name = Form.is_string()                                ? &Form
                                 : (Form.is_object() && Form.contains("$class")) ? &Form["$class"]
                                                                                 : nullptr;
    if (!Name || !Name->is_string())
    {
        Error = "expected a class";
        return false;
    }
    UClass* Class = UClass::Find(Name->get<std::string>());
    if (!Class)
    {
        Error = "no class named " + StringConv::ShownInMessage(Name->get<std::string>());
        return false;
    }
    if (Required && !Class->IsChildOf(Required))
    {
        Error = Class->GetCppName() + " is not a " + Required->GetCppName();
        return false;
    }
    Out = Class;
    return true;
}

nlohmann::json StructToValue(const UScriptStruct* Struct, const void* Value, EValueFormOptions Options)
{
    if (!Struct)
    {
        return nullptr;
    }
    nlohmann::json Object = nlohmann::json::object();
    for (const FProperty* Field : Struct->GetProperties())
    {
        Object[Field->Name] = Field->Type->ToValue(Field->ContainerPtrToValuePtr(Value), Options);
    }
    return Object;
}

bool StructFromValue(const UScriptStruct* Struct, const nlohmann::json& Form, void* Value, std::string& Error)
{
    if (!Form.is_object())
    {
        Error = "expected an object with the members of " + Struct->GetCppName();
        return false;
    }
    for (auto It = Form.begin(); It != Form.end(); ++It)
    {
        const FProperty* Field = Struct->FindProperty(It.key());
        if (!Field)
        {
            Error = Struct->GetCppName() + " has no member " + StringConv::ShownInMessage(It.key());
            return false;
        }
        if (!Field->Type->FromValue(It.value(), Field->ContainerPtrToValuePtr(Value), Error))
        {
            Error = "." + Field->Name + ": " + Error;
            return false;
        }
    }
    return true;
}

bool StructIdentical(const UScriptStruct* Struct, const void* A, const void* B)
{
    if (!Struct)
    {
        return false;
    }
    for (const FProperty* Field : Struct->GetProperties())
    {
        if (!Field->Type->Identical(Field->ContainerPtrToValuePtr(A), Field->ContainerPtrToValuePtr(B)))
        {
            return false;
        }
    }
    return true;
}

void StructVisitReferences(const UScriptStruct* Struct, void* Value, const FReferenceVisitor& Visitor)
{
    if (!Struct)
    {
        return;
    }
    for (const FProperty* Field : Struct->GetProperties())
    {
        if (Field->Type->HasStrongReferences())
        {
            Field->Type->VisitReferences(Field->ContainerPtrToValuePtr(Value), Visitor);
        }
    }
}

bool StructHasStrongReferences(const UScriptStruct* Struct)
{
    if (!Struct)
    {
        return false;
    }
    for (const FProperty* Field : Struct->GetProperties())
    {
        if (Field->Type->HasStrongReferences())
        {
            return true;
        }
    }
    return false;
}

nlohmann::json EnumToValue(const UEnum* Enum, int64_t Value)
{
    if (Enum)
    {
        const std::string Name = Enum->GetNameByValue(Value);
        if (!Name.empty())
        {
            return Name;
        }
    }
    return Value;
}

bool EnumFromValue(const UEnum* Enum, const nlohmann::json& Form, int64_t& Out, std::string& Error)
{
    if (Form.is_string())
    {
        const std::optional<int64_t> Value =
            Enum ? Enum->GetValueByName(Form.get<std::string>()) : std::nullopt;
        if (!Value)
        {
            Error = StringConv::ShownInMessage(Form.get<std::string>()) + " is not a value of " +
                    (Enum ? Enum->GetCppName() : std::string("this enumeration"));
            return false;
        }
        Out = *Value;
        return true;
    }
    if (Form.is_number_integer())
    {
        const int64_t Value = Form.get<int64_t>();
        if (Enum && Enum->GetNameByValue(Value).empty())
        {
            Error = std::to_string(Value) + " is not a value of " + Enum->GetCppName();
            return false;
        }
        Out = Value;
        return true;
    }
    Error = "expected the name of a value of " + (Enum ? Enum->GetCppName() : std::string("the enumeration"));
    return false;
}

// "300 is out of range for this integer (0 to 255)".
std::string OutOfRange(const std::string& Value, int64_t Min, uint64_t Max, bool bSigned)
{
    return Value + " is out of range for this integer (" +
           (bSigned ? std::to_string(Min) : std::string("0")) + " to " + std::to_string(Max) + ")";
}

// A number read as a double as the file wrote it: whole numbers in full ("3000000000"), others, and whole
// numbers beyond 64 bits, in the fewest digits that read back ("1e+23", "2.5").
std::string DoubleAsWritten(double Value)
{
    char Buffer[64];
    const bool bWhole = std::trunc(Value) == Value && std::fabs(Value) < 0x1p64;
    const std::to_chars_result Result =
        bWhole ? std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::fixed)
               : std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    return std::string(Buffer, Result.ptr);
}

bool IntegerFromValue(const nlohmann::json& Form, int64_t Min, uint64_t Max, bool bSigned, int64_t& OutSigned,
                      uint64_t& OutUnsigned, std::string& Error)
{
    if (Form.is_number_unsigned())
    {
        const uint64_t Raw = Form.get<uint64_t>();
        if (Raw > Max)
        {
            Error = OutOfRange(std::to_string(Raw), Min, Max, bSigned);
            return false;
        }
        OutUnsigned = Raw;
        OutSigned = static_cast<int64_t>(Raw);
        return true;
    }
    if (Form.is_number_integer())
    {
        const int64_t Raw = Form.get<int64_t>();
        if (Raw < Min || (!bSigned && Raw < 0) || (Raw > 0 && static_cast<uint64_t>(Raw) > Max))
        {
            Error = OutOfRange(std::to_string(Raw), Min, Max, bSigned);
            return false;
        }
        OutSigned = Raw;
        OutUnsigned = static_cast<uint64_t>(Raw);
        return true;
    }
    if (Form.is_number_float())
    {
        // The parser reads integers beyond 64 bits, and any number with an exponent or a point, as doubles.
        const double Raw = Form.get<double>();
        if (!std::isfinite(Raw) || std::trunc(Raw) != Raw)
        {
            Error = "expected an integer";
            return false;
        }
        // Max is 2^k - 1, which a double may round up to 2^k; the exclusive bound 2^k is exact.
        const double Above = 2.0 * static_cast<double>(Max / 2 + 1);
        const double Lowest = bSigned ? static_cast<double>(Min) : 0.0;
        if (Raw < Lowest || Raw >= Above)
        {
            Error = OutOfRange(DoubleAsWritten(Raw), Min, Max, bSigned);
            return false;
        }
        if (Raw < 0)
        {
            OutSigned = static_cast<int64_t>(Raw);
            OutUnsigned = static_cast<uint64_t>(OutSigned);
        }
        else
        {
            OutUnsigned = static_cast<uint64_t>(Raw);
            OutSigned = static_cast<int64_t>(OutUnsigned);
        }
        return true;
    }
    Error = "expected an integer";
    return false;
}
} // namespace TypeDetail

// ---------------------------------------------------------------------------------------------------------------
// Class references and soft paths

namespace
{
class FClassType : public TypeDetail::TTypeBase<UClass*>
{
  public:
    FClassType() : TTypeBase(EPropertyKind::Class) {}
    UClass* GetClass() const override { return UObject::StaticClass(); }
    nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
    {
        return TypeDetail::ClassToValue(*static_cast<UClass* const*>(Value), Options);
    }
    bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
    {
        return TypeDetail::ClassFromValue(Form, nullptr, *static_cast<UClass**>(Value), Error);
    }

  protected:
    std::string GetLeafDisplayName() const override { return "UClass*"; }
};

class FSoftPathType : public TypeDetail::TTypeBase<FSoftObjectPath>
{
  public:
    FSoftPathType() : TTypeBase(EPropertyKind::SoftObject) {}
    UClass* GetClass() const override { return UObject::StaticClass(); }
    nlohmann::json ToValue(const void* Value, EValueFormOptions) const override
    {
        const FSoftObjectPath& Path = *static_cast<const FSoftObjectPath*>(Value);
        return Path.IsNull() ? nlohmann::json() : nlohmann::json(Path.ToString());
    }
    bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
    {
        return TypeDetail::SoftPathFromValue(Form, nullptr, *static_cast<FSoftObjectPath*>(Value), Error);
    }

  protected:
    std::string GetLeafDisplayName() const override { return "FSoftObjectPath"; }
};
} // namespace

const FPropertyType* TTypeOf<UClass*>::Get()
{
    static const FClassType Type;
    return &Type;
}

const FPropertyType* TTypeOf<FSoftObjectPath>::Get()
{
    static const FSoftPathType Type;
    return &Type;
}
