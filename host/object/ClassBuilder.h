#pragma once

// Registers a C++ class with the reflection registry, with its functions and properties, and builds the JSON
// invokers from the C++ signatures. Included by object/Object.h.

#include "object/ReflectedType.h"

#include <exception>
#include <tuple>
#include <utility>

namespace ReflectionDetail
{
    template <class F> struct TFunctionTraits;

    template <class R, class... A> struct TFunctionTraits<R (*)(A...)>
    {
        using FReturn = R;
        using FArgs = std::tuple<A...>;
        using FOwner = void;
        static constexpr bool bStatic = true;
    };
    template <class C, class R, class... A> struct TFunctionTraits<R (C::*)(A...)>
    {
        using FReturn = R;
        using FArgs = std::tuple<A...>;
        using FOwner = C;
        static constexpr bool bStatic = false;
    };
    template <class C, class R, class... A> struct TFunctionTraits<R (C::*)(A...) const>
        : TFunctionTraits<R (C::*)(A...)>
    {
    };

    // A non-const lvalue reference parameter is an out-parameter.
    template <class A> constexpr bool IsOutParam()
    {
        return std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    }

    template <class A> using TStored = std::remove_cv_t<std::remove_reference_t<A>>;

    // Fills the parameter records from the C++ signature; the caller's records give names and defaults.
    template <class... A>
    std::vector<FReflectedParam> DescribeParams(std::vector<FReflectedParam> Given, std::tuple<A...>*)
    {
        std::vector<FReflectedParam> Params;
        size_t Index = 0;
        auto Describe = [&](std::string Type, bool bOut) {
            FReflectedParam Param = Index < Given.size() ? Given[Index] : FReflectedParam{};
            if (Param.Name.empty())
            {
                Param.Name = "Param" + std::to_string(Index);
            }
            if (Param.Type.empty())
            {
                Param.Type = std::move(Type);
            }
            Param.bOut = Param.bOut || bOut;
            Params.push_back(std::move(Param));
            ++Index;
        };
        (Describe(TReflectedType<TStored<A>>::Name(), IsOutParam<A>()), ...);
        return Params;
    }

    // Finds the JSON value of in-parameter Index: positional array, object by name, or the default.
    bool ArgumentFor(const nlohmann::json& Args, const std::vector<FReflectedParam>& Params, size_t ParamIndex,
                     size_t PositionalIndex, nlohmann::json& OutValue, std::string& Error);

    template <class F, class... A, size_t... I>
    FInvokeResult InvokeWithJson(F Function, UObject* Self, const nlohmann::json& Args,
                                 const std::vector<FReflectedParam>& Params, std::tuple<A...>*,
                                 std::index_sequence<I...>)
    {
        using FTraits = TFunctionTraits<F>;
        using FReturn = typename FTraits::FReturn;
        std::tuple<TStored<A>...> Values{};
        std::string Error;

        // Read the in-parameters in order; out-parameters keep their default values.
        size_t Positional = 0;
        bool bOk = true;
        auto Read = [&](auto& Value, size_t Index, bool bOut) {
            if (!bOk || bOut)
            {
                return;
            }
            nlohmann::json Json;
            if (!ArgumentFor(Args, Params, Index, Positional++, Json, Error))
            {
                bOk = false;
                return;
            }
            std::string ConvertError;
            if (!TReflectedType<std::remove_reference_t<decltype(Value)>>::FromJson(Json, Value, ConvertError))
            {
                Error = "parameter " + Params[Index].Name + ": " + ConvertError;
                bOk = false;
            }
        };
        (Read(std::get<I>(Values), I, IsOutParam<A>()), ...);
        if (!bOk)
        {
            return FInvokeResult::Fail(Error);
        }
        if (Args.is_array() && Args.size() > Positional)
        {
            return FInvokeResult::Fail("too many arguments: expected at most " + std::to_string(Positional) +
                                       ", got " + std::to_string(Args.size()));
        }

        auto Call = [&]() -> decltype(auto) {
            if constexpr (FTraits::bStatic)
            {
                return Function(std::forward<A>(std::get<I>(Values))...);
            }
            else
            {
                using FOwner = typename FTraits::FOwner;
                return (static_cast<FOwner*>(dynamic_cast<FOwner*>(Self))->*Function)(
                    std::forward<A>(std::get<I>(Values))...);
            }
        };
        if constexpr (!FTraits::bStatic)
        {
            if (!dynamic_cast<typename FTraits::FOwner*>(Self))
            {
                return FInvokeResult::Fail("this function needs an object of its class");
            }
        }

        nlohmann::json ReturnValue;
        try
        {
            if constexpr (std::is_void_v<FReturn>)
            {
                Call();
            }
            else
            {
                ReturnValue = TReflectedType<TStored<FReturn>>::ToJson(Call());
            }
        }
        catch (const std::exception& Exception)
        {
            return FInvokeResult::Fail(std::string("the function threw: ") + Exception.what());
        }
        catch (...)
        {
            return FInvokeResult::Fail("the function threw an unknown exception");
        }

        constexpr bool bHasOut = (IsOutParam<A>() || ... || false);
        if constexpr (!bHasOut)
        {
            return FInvokeResult::Ok(std::move(ReturnValue));
        }
        else
        {
            nlohmann::json Result = nlohmann::json::object();
            if constexpr (!std::is_void_v<FReturn>)
            {
                Result["ReturnValue"] = std::move(ReturnValue);
            }
            auto Write = [&](const auto& Value, size_t Index, bool bOut) {
                if (bOut)
                {
                    Result[Params[Index].Name] =
                        TReflectedType<std::remove_cv_t<std::remove_reference_t<decltype(Value)>>>::ToJson(Value);
                }
            };
            (Write(std::get<I>(Values), I, IsOutParam<A>()), ...);
            return FInvokeResult::Ok(std::move(Result));
        }
    }

    template <class TOwner, class M>
    FProperty MakeProperty(std::string Name, M TOwner::*Member, uint32_t Flags,
                           std::map<std::string, std::string> Metadata)
    {
        FProperty Property;
        Property.Name = std::move(Name);
        Property.Type = TReflectedType<M>::Name();
        Property.Flags = Flags;
        Property.Metadata = std::move(Metadata);
        Property.Get = [Member](const UObject* Object) -> nlohmann::json {
            const TOwner* Owner = dynamic_cast<const TOwner*>(Object);
            return Owner ? TReflectedType<M>::ToJson(Owner->*Member) : nlohmann::json();
        };
        Property.Set = [Member](UObject* Object, const nlohmann::json& Value, std::string& Error) {
            TOwner* Owner = dynamic_cast<TOwner*>(Object);
            if (!Owner)
            {
                Error = "the object does not have this property";
                return false;
            }
            M Parsed{};
            if (!TReflectedType<M>::FromJson(Value, Parsed, Error))
            {
                return false;
            }
            Owner->*Member = std::move(Parsed);
            return true;
        };
        return Property;
    }
}

// Builds a reflected function record from a static or member function, with its JSON invoker. The parameter
// records name the parameters and give their defaults; types and out-parameters come from the signature.
// FUNC_Native, FUNC_Public (and FUNC_Static for static functions) are added to Flags.
template <class F>
UFunction MakeFunction(std::string Name, F Fn, std::vector<FReflectedParam> Params = {},
                       uint32_t Flags = FUNC_BlueprintCallable, std::map<std::string, std::string> Metadata = {})
{
    using FTraits = ReflectionDetail::TFunctionTraits<F>;
    using FArgs = typename FTraits::FArgs;
    UFunction Function;
    Function.Name = std::move(Name);
    Function.Params = ReflectionDetail::DescribeParams(std::move(Params), static_cast<FArgs*>(nullptr));
    if constexpr (!std::is_void_v<typename FTraits::FReturn>)
    {
        Function.ReturnType = TReflectedType<ReflectionDetail::TStored<typename FTraits::FReturn>>::Name();
    }
    Function.Flags = Flags | FUNC_Native | FUNC_Public | (FTraits::bStatic ? FUNC_Static : FUNC_None);
    Function.Metadata = std::move(Metadata);
    Function.Invoke = [Fn, Described = Function.Params](UObject* Self, const nlohmann::json& Args) {
        return ReflectionDetail::InvokeWithJson(Fn, Self, Args, Described, static_cast<FArgs*>(nullptr),
                                                std::make_index_sequence<std::tuple_size_v<FArgs>>());
    };
    return Function;
}

template <class T> class TClassBuilder
{
public:
    explicit TClassBuilder(UClass* InClass) : Class(InClass) {}

    template <class TSuper> TClassBuilder& Super()
    {
        static_assert(std::is_base_of_v<TSuper, T>, "the super class must be a base of the class");
        Class->SetSuperClass(ObjectDetail::StaticClassOf<TSuper>());
        return *this;
    }

    TClassBuilder& Meta(std::string Key, std::string Value)
    {
        Class->SetMetadata(std::move(Key), std::move(Value));
        return *this;
    }

    // Adds a static or member function; the parameter records name the parameters and give their defaults.
    // FUNC_Native, FUNC_Public (and FUNC_Static for static functions) are added to Flags.
    template <class F>
    TClassBuilder& Function(std::string Name, F Fn, std::vector<FReflectedParam> Params = {},
                            uint32_t Flags = FUNC_BlueprintCallable, std::map<std::string, std::string> Metadata = {})
    {
        Class->AddFunction(MakeFunction(std::move(Name), Fn, std::move(Params), Flags, std::move(Metadata)));
        return *this;
    }

    // Adds a hand-made function record.
    TClassBuilder& Function(UFunction Function)
    {
        Class->AddFunction(std::move(Function));
        return *this;
    }

    template <class M>
    TClassBuilder& Property(std::string Name, M T::*Member, uint32_t Flags = CPF_Edit | CPF_BlueprintVisible,
                            std::map<std::string, std::string> Metadata = {})
    {
        Class->AddProperty(ReflectionDetail::MakeProperty<T, M>(std::move(Name), Member, Flags, std::move(Metadata)));
        return *this;
    }

    UClass* GetClass() const { return Class; }
    operator UClass*() const { return Class; }

private:
    UClass* Class;
};

template <class T> TClassBuilder<T> UClass::Register(std::string CppName, std::string PackageName)
{
    static_assert(std::is_base_of_v<UObject, T>, "only UObject classes can be registered");
    std::function<UObject*()> Factory;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    {
        Factory = []() -> UObject* { return new T(); };   // NewObject(Outer, Class) sets the context
    }
    UClass* Class = RegisterClass(std::move(CppName), std::move(PackageName), typeid(T), UObject::StaticClass(),
                                  std::move(Factory));
    return TClassBuilder<T>(Class);
}
