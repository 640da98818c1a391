#include "object/Function.h"

#include "object/Class.h"
#include "object/ClassBuilder.h"
#include "object/PropertyType.h"
#include "object/ScriptNames.h"

#include <algorithm>
#include <exception>
#include <new>

std::string UFunction::GetMetadata(std::string_view Key) const
{
    const auto It = Metadata.find(std::string(Key));
    return It == Metadata.end() ? std::string() : It->second;
}

std::string UFunction::GetScriptName() const
{
    const std::string ScriptName = GetMetadata("ScriptName");
    return ScriptName.empty() ? ScriptNames::ToSnakeCase(Name) : ScriptName;
}

const FProperty* UFunction::GetReturnProperty() const
{
    for (const std::unique_ptr<FProperty>& Parameter : Params)
    {
        if (Parameter->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            return Parameter.get();
        }
    }
    return nullptr;
}

std::vector<const FProperty*> UFunction::GetParameters() const
{
    std::vector<const FProperty*> Result;
    for (const std::unique_ptr<FProperty>& Parameter : Params)
    {
        if (!Parameter->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Result.push_back(Parameter.get());
        }
    }
    return Result;
}

bool UFunction::HasOutParams() const
{
    return std::any_of(Params.begin(), Params.end(),
                       [](const std::unique_ptr<FProperty>& Parameter) {
                           return Parameter->HasAnyPropertyFlags(CPF_OutParm) &&
                                  !Parameter->HasAnyPropertyFlags(CPF_ReturnParm);
                       });
}

const FProperty* UFunction::FindParameter(std::string_view ParamName) const
{
    for (const std::unique_ptr<FProperty>& Parameter : Params)
    {
        if (Parameter->Name == ParamName)
        {
            return Parameter.get();
        }
    }
    return nullptr;
}

void UFunction::Invoke(UObject* Self, void* Parms) const
{
    if (Native)
    {
        Native(IsStatic() ? nullptr : Self, Parms);
    }
}

namespace
{
bool IsInParam(const FProperty& Parameter)
{
    return !Parameter.HasAnyPropertyFlags(CPF_OutParm) || Parameter.HasAnyPropertyFlags(CPF_ConstParm);
}

// A parameter block of the function's layout; constructs and destroys every parameter.
class FParameterBlock
{
  public:
    explicit FParameterBlock(const UFunction& InFunction) : Function(InFunction)
    {
        const size_t Alignment = std::max<size_t>(Function.ParmsAlignment, alignof(std::max_align_t));
        Memory = static_cast<uint8_t*>(
            ::operator new(std::max<size_t>(Function.ParmsSize, 1), std::align_val_t(Alignment)));
        for (const std::unique_ptr<FProperty>& Parameter : Function.Params)
        {
            Parameter->Type->Construct(Memory + Parameter->Offset);
        }
    }
    ~FParameterBlock()
    {
        for (const std::unique_ptr<FProperty>& Parameter : Function.Params)
        {
            Parameter->Type->Destroy(Memory + Parameter->Offset);
        }
        const size_t Alignment = std::max<size_t>(Function.ParmsAlignment, alignof(std::max_align_t));
        ::operator delete(Memory, std::align_val_t(Alignment));
    }
    uint8_t* Get() const { return Memory; }

  private:
    const UFunction& Function;
    uint8_t* Memory = nullptr;
};
} // namespace

FInvokeResult UFunction::Call(UObject* Self, const nlohmann::json& Args) const
{
    auto Fail = [&](const std::string& Error) { return FInvokeResult::Fail(Name + ": " + Error); };
    if (!Native)
    {
        return Fail("the function has no implementation");
    }
    if (!IsStatic())
    {
        if (!Self)
        {
            return Fail("needs an object to call it on");
        }
        if (OwnerClass && !Self->IsA(OwnerClass))
        {
            return Fail("the object is a " + Self->GetClass()->GetName() + ", not a " +
                        OwnerClass->GetName());
        }
    }
    if (!Args.is_null() && !Args.is_array() && !Args.is_object())
    {
        return Fail("arguments must be an array or an object");
    }

    FParameterBlock Block(*this);
    size_t Positional = 0;
    for (const std::unique_ptr<FProperty>& Parameter : Params)
    {
        if (!IsInParam(*Parameter))
        {
            continue;
        }
        const nlohmann::json* Given = nullptr;
        if (Args.is_array() && Positional < Args.size())
        {
            Given = &Args[Positional];
        }
        else if (Args.is_object() && Args.contains(Parameter->Name))
        {
            Given = &Args[Parameter->Name];
        }
        ++Positional;
        const nlohmann::json* Form = Given ? Given : (Parameter->Default ? &*Parameter->Default : nullptr);
        if (!Form)
        {
            return Fail("missing argument " + Parameter->Name);
        }
        std::string Error;
        if (!Parameter->Type->FromValue(*Form, Block.Get() + Parameter->Offset, Error))
        {
            return Fail("parameter " + Parameter->Name + ": " + Error);
        }
    }
    if (Args.is_array() && Args.size() > Positional)
    {
        return Fail("too many arguments: expected at most " + std::to_string(Positional) + ", got " +
                    std::to_string(Args.size()));
    }

    try
    {
        Invoke(Self, Block.Get());
    }
    catch (const std::exception& Exception)
    {
        return Fail(std::string("the function threw: ") + Exception.what());
    }
    catch (...)
    {
        return Fail("the function threw an unknown exception");
    }

    const FProperty* Return = GetReturnProperty();
    nlohmann::json ReturnValue =
        Return ? Return->Type->ToValue(Block.Get() + Return->Offset) : nlohmann::json();
    if (!HasOutParams())
    {
        return FInvokeResult::Ok(std::move(ReturnValue));
    }
    nlohmann::json Result = nlohmann::json::object();
    if (Return)
    {
        Result["ReturnValue"] = std::move(ReturnValue);
    }
    for (const std::unique_ptr<FProperty>& Parameter : Params)
    {
        if (Parameter->HasAnyPropertyFlags(CPF_OutParm) && !IsInParam(*Parameter) &&
            !Parameter->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Result[Parameter->Name] = Parameter->Type->ToValue(Block.Get() + Parameter->Offset);
        }
    }
    return FInvokeResult::Ok(std::move(Result));
}

namespace ReflectionDetail
{
FProperty* AddParameter(UFunction& Function, std::string Name, const FPropertyType* Type,
                        EPropertyFlags Flags, std::optional<nlohmann::json> Default)
{
    auto Parameter = std::make_unique<FProperty>();
    Parameter->Name = std::move(Name);
    Parameter->Type = Type;
    Parameter->Flags = Flags;
    Parameter->Default = std::move(Default);
    const size_t Alignment = Type->Alignment ? Type->Alignment : 1;
    Parameter->Offset = (Function.ParmsSize + Alignment - 1) / Alignment * Alignment;
    Function.ParmsSize = Parameter->Offset + Type->Size;
    Function.ParmsAlignment = std::max(Function.ParmsAlignment, Alignment);
    const size_t Offset = Parameter->Offset;
    Parameter->Access = [Offset](void* Block) -> void* { return static_cast<uint8_t*>(Block) + Offset; };
    Function.Params.push_back(std::move(Parameter));
    return Function.Params.back().get();
}

void FinishParameters(UFunction& Function)
{
    // The block is as large as a struct of these members: rounded up to its alignment.
    Function.ParmsSize = (Function.ParmsSize + Function.ParmsAlignment - 1) / Function.ParmsAlignment *
                         Function.ParmsAlignment;
}
} // namespace ReflectionDetail
