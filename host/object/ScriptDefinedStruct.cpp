#include "object/ScriptDefinedStruct.h"

#include "object/PropertyType.h"
#include "object/ScriptDefinedClass.h"
#include "object/Struct.h"
#include "object/TypeOf.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <new>

namespace
{
// What every script-defined struct registers as its C++ type: none of them has one, and the registry keys
// structs by name.
struct FScriptStructTag
{
};

// The value type of a script-defined struct: its fields one after another at their alignment.
class FScriptStructType : public FPropertyType
{
  public:
    struct FField
    {
        size_t Offset = 0;
        const FPropertyType* Type = nullptr;
    };

    FScriptStructType(UScriptStruct* InStruct, std::vector<FField> InFields, size_t InSize,
                      size_t InAlignment)
        : Struct(InStruct), Fields(std::move(InFields))
    {
        Kind = EPropertyKind::Struct;
        Size = InSize;
        Alignment = InAlignment;
    }

    UScriptStruct* GetStruct() const override { return Struct; }

    void Construct(void* Value) const override
    {
        for (const FField& Field : Fields)
        {
            Field.Type->Construct(At(Value, Field));
        }
    }
    void Destroy(void* Value) const override
    {
        for (const FField& Field : Fields)
        {
            Field.Type->Destroy(At(Value, Field));
        }
    }
    void Copy(void* Destination, const void* Source) const override
    {
        for (const FField& Field : Fields)
        {
            Field.Type->Copy(At(Destination, Field), At(const_cast<void*>(Source), Field));
        }
    }
    bool Identical(const void* A, const void* B) const override
    {
        return TypeDetail::StructIdentical(Struct, A, B);
    }
    nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
    {
        return TypeDetail::StructToValue(Struct, Value, Options);
    }
    bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
    {
        // Parsed into a copy, so that a failure leaves the value as it was.
        void* Parsed = ::operator new(std::max<size_t>(Size, 1), std::align_val_t(Alignment));
        Construct(Parsed);
        Copy(Parsed, Value);
        const bool bOk = TypeDetail::StructFromValue(Struct, Form, Parsed, Error);
        if (bOk)
        {
            Copy(Value, Parsed);
        }
        Destroy(Parsed);
        ::operator delete(Parsed, std::align_val_t(Alignment));
        return bOk;
    }

  protected:
    std::string GetLeafDisplayName() const override { return Struct->GetCppName(); }

  private:
    static void* At(void* Value, const FField& Field)
    {
        return static_cast<unsigned char*>(Value) + Field.Offset;
    }

    UScriptStruct* Struct;
    std::vector<FField> Fields;
};

bool IsIdentifier(const std::string& Name)
{
    return !Name.empty() && !std::isdigit(static_cast<unsigned char>(Name[0])) &&
           std::all_of(Name.begin(), Name.end(),
                       [](char Each)
                       { return std::isalnum(static_cast<unsigned char>(Each)) || Each == '_'; });
}

// Value types stay alive for the process, through its exit: properties and values made with an earlier
// definition still name them, and the last garbage collection at exit still reads them.
std::vector<std::unique_ptr<FScriptStructType>>& ValueTypes()
{
    static auto* const Types = new std::vector<std::unique_ptr<FScriptStructType>>();
    return *Types;
}
} // namespace

namespace FScriptDefinedStructs
{
UScriptStruct* DefineStruct(const std::string& Name, const std::vector<FScriptField>& Fields,
                            std::string& OutError)
{
    if (!IsIdentifier(Name))
    {
        OutError = "'" + Name + "' cannot name a struct (letters, digits and '_' only)";
        return nullptr;
    }
    if (const UScriptStruct* Existing = UScriptStruct::Find(Name);
        Existing && Existing->GetPackageName() != FScriptDefinedClasses::PackageName)
    {
        OutError =
            "struct '" + Name + "' would replace the engine's struct of that name; choose another name";
        return nullptr;
    }
    std::vector<FScriptStructType::FField> Layout;
    size_t Size = 0;
    size_t Alignment = 1;
    for (const auto& [FieldName, Type] : Fields)
    {
        if (!Type || !IsIdentifier(FieldName))
        {
            OutError = "struct '" + Name + "': field '" + FieldName + "' needs a name and a type";
            return nullptr;
        }
        const size_t FieldAlignment = std::max<size_t>(Type->Alignment, 1);
        const size_t Offset = (Size + FieldAlignment - 1) / FieldAlignment * FieldAlignment;
        Layout.push_back({Offset, Type});
        Size = Offset + Type->Size;
        Alignment = std::max(Alignment, FieldAlignment);
    }
    Size = (Size + Alignment - 1) / Alignment * Alignment;
    UScriptStruct* Struct =
        UScriptStruct::RegisterStruct("F" + Name, std::string(FScriptDefinedClasses::PackageName),
                                      typeid(FScriptStructTag), Size, Alignment);
    for (size_t Index = 0; Index < Fields.size(); ++Index)
    {
        FProperty Field;
        Field.Name = Fields[Index].first;
        Field.Type = Fields[Index].second;
        const size_t Offset = Layout[Index].Offset;
        Field.Access = [Offset](void* Container) -> void*
        { return static_cast<unsigned char*>(Container) + Offset; };
        Struct->AddProperty(std::move(Field));
    }
    static std::mutex Mutex;
    std::lock_guard Lock(Mutex);
    ValueTypes().push_back(std::make_unique<FScriptStructType>(Struct, std::move(Layout), Size, Alignment));
    Struct->SetValueType(ValueTypes().back().get());
    return Struct;
}
} // namespace FScriptDefinedStructs
