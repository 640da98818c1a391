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
    if (!Args.is_null() && !Args.is_array() && !Args.is_object())
    {
        return FInvokeResult::Fail(Name + ": arguments must be an array or an object");
    }
    size_t InCount = 0;
    for (const std::unique_ptr<FProperty>& Parameter : Params)
    {
        InCount += IsInParam(*Parameter) ? 1 : 0;
    }
    if (Native && Args.is_array() && Args.size() > InCount)
    {
        return FInvokeResult::Fail(Name + ": too many arguments: expected at most " +
                                   std::to_string(InCount) + ", got " + std::to_string(Args.size()));
    }
    auto Fill = [&Args](const FProperty& Parameter, size_t Position, void* Slot, std::string& Error)
    {
        const nlohmann::json* Given = nullptr;
        if (Args.is_array() && Position < Args.size())
        {
            Given = &Args[Position];
        }
        else if (Args.is_object() && Args.contains(Parameter.Name))
        {
            Given = &Args[Parameter.Name];
        }
        if (!Given)
        {
            return EArgumentFill::Missing;
        }
        return Parameter.Type->FromValue(*Given, Slot, Error) ? EArgumentFill::Given : EArgumentFill::Failed;
    };
    nlohmann::json ReturnValue;
    nlohmann::json Outs = nlohmann::json::object();
    auto Read = [&](const FProperty& Parameter, void* Value)
    {
        if (Parameter.HasAnyPropertyFlags(CPF_ReturnParm))
        {
            ReturnValue = Parameter.Type->ToValue(Value);
        }
        else
        {
            Outs[Parameter.Name] = Parameter.Type->ToValue(Value);
        }
    };
    FInvokeResult Result = CallNative(Self, Fill, Read);
    if (!Result.bOk)
    {
        return Result;
    }
    if (!HasOutParams())
    {
        return FInvokeResult::Ok(std::move(ReturnValue));
    }
    if (GetReturnProperty())
    {
        Outs["ReturnValue"] = std::move(ReturnValue);
    }
    return FInvokeResult::Ok(std::move(Outs));
}

FInvokeResult UFunction::CallNative(UObject* Self, const FArgumentFiller& Fill, const FResultReader& Read,
                                    const FInvokeWrapper& AroundInvoke) const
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

    FParameterBlock Block(*this);
    size_t Position = 0;
    for (const std::unique_ptr<FProperty>& Parameter : Params)
    {
        if (!IsInParam(*Parameter))
        {
            continue;
        }
        void* Slot = Block.Get() + Parameter->Offset;
        std::string Error;
        const EArgumentFill Filled = Fill(*Parameter, Position++, Slot, Error);
        if (Filled == EArgumentFill::Failed)
        {
            return Fail("parameter " + Parameter->Name + ": " + Error);
        }
        if (Filled == EArgumentFill::Missing)
        {
            if (!Parameter->Default)
            {
                return Fail("missing argument " + Parameter->Name);
            }
            if (!Parameter->Type->FromValue(*Parameter->Default, Slot, Error))
            {
                return Fail("parameter " + Parameter->Name + ": " + Error);
            }
        }
    }

    std::string Thrown;
    const auto Run = [&]()
    {
        try
        {
            Invoke(Self, Block.Get());
        }
        catch (const std::exception& Exception)
        {
            Thrown = std::string("the function threw: ") + Exception.what();
        }
        catch (...)
        {
            Thrown = "the function threw an unknown exception";
        }
    };
    if (AroundInvoke)
    {
        AroundInvoke(Run);
    }
    else
    {
        Run();
    }
    if (!Thrown.empty())
    {
        return Fail(Thrown);
    }

    if (const FProperty* Return = GetReturnProperty())
    {
        Read(*Return, Block.Get() + Return->Offset);
    }
    for (const std::unique_ptr<FProperty>& Parameter : Params)
    {
        if (Parameter->HasAnyPropertyFlags(CPF_OutParm) && !IsInParam(*Parameter) &&
            !Parameter->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Read(*Parameter, Block.Get() + Parameter->Offset);
        }
    }
    return FInvokeResult::Ok();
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
