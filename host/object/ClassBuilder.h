#pragma once

// Registers C++ classes, structs and enums with the reflection registry. Properties are given by member
// pointer and functions by function pointer, so the compiler checks every record; types come from the C++
// types.
//
//   UClass::Register<UMyThing>("UMyThing", "/Script/MyModule").Super<UObject>()
//       .Function("DoIt", &UMyThing::DoIt, {Param("Name"), Param("Count", 1)}, FUNC_BlueprintCallable,
//                 {{"Category", "Mine"}})
//       .Property("SizeCm", &UMyThing::SizeCm, CPF_Edit, {{"ClampMin", "0"}});
//   UScriptStruct::Register<FMyStruct>("FMyStruct", "/Script/MyModule").Property("X", &FMyStruct::X);
//   UEnumRegister<EMyEnum>("EMyEnum", "/Script/MyModule").Value("ME_First", EMyEnum::ME_First);

#include "object/Class.h"
#include "object/Enum.h"
#include "object/TypeOf.h"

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
    static constexpr bool bConst = false;
};
template <class C, class R, class... A> struct TFunctionTraits<R (C::*)(A...)>
{
    using FReturn = R;
    using FArgs = std::tuple<A...>;
    using FOwner = C;
    static constexpr bool bStatic = false;
    static constexpr bool bConst = false;
};
template <class C, class R, class... A>
struct TFunctionTraits<R (C::*)(A...) const> : TFunctionTraits<R (C::*)(A...)>
{
    static constexpr bool bConst = true;
};

// A non-const lvalue reference parameter is an out-parameter.
template <class A> constexpr bool IsOutParam()
{
    return std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
}
template <class A> using TStored = std::remove_cv_t<std::remove_reference_t<A>>;

// Adds one parameter record at the next offset of the block (natural alignment, in order).
FProperty* AddParameter(UFunction& Function, std::string Name, const FPropertyType* Type,
                        EPropertyFlags Flags, std::optional<nlohmann::json> Default);
void FinishParameters(UFunction& Function);

template <class... A>
void DescribeParams(UFunction& Function, const std::vector<FReflectedParam>& Given, std::tuple<A...>*)
{
    size_t Index = 0;
    auto Describe = [&](const FPropertyType* Type, bool bOut, bool bConstRef)
    {
        const FReflectedParam* Record = Index < Given.size() ? &Given[Index] : nullptr;
        std::string Name = Record && !Record->Name.empty() ? Record->Name : "Param" + std::to_string(Index);
        EPropertyFlags Flags = CPF_Parm;
        if (bOut)
        {
            Flags |= CPF_OutParm | CPF_ReferenceParm;
        }
        if (bConstRef)
        {
            Flags |= CPF_ConstParm | CPF_ReferenceParm;
        }
        AddParameter(Function, std::move(Name), Type, Flags, Record ? Record->Default : std::nullopt);
        ++Index;
    };
    (Describe(TypeOf<TStored<A>>(), IsOutParam<A>(),
              std::is_lvalue_reference_v<A> && std::is_const_v<std::remove_reference_t<A>>),
     ...);
}

template <class A> decltype(auto) ParamFromBlock(uint8_t* Parms, size_t Offset)
{
    TStored<A>& Stored = *reinterpret_cast<TStored<A>*>(Parms + Offset);
    if constexpr (std::is_lvalue_reference_v<A>)
    {
        return static_cast<A>(Stored);
    }
    else
    {
        return static_cast<const TStored<A>&>(Stored);
    }
}

template <class F, class... A, size_t... I>
UFunction::FNativeThunk MakeThunk(F Function, std::vector<size_t> Offsets, size_t ReturnOffset,
                                  std::tuple<A...>*, std::index_sequence<I...>)
{
    using FTraits = TFunctionTraits<F>;
    using FReturn = typename FTraits::FReturn;
    return [Function, Offsets = std::move(Offsets), ReturnOffset](UObject* Self, void* RawParms)
    {
        uint8_t* Parms = static_cast<uint8_t*>(RawParms);
        auto Call = [&]() -> decltype(auto)
        {
            if constexpr (FTraits::bStatic)
            {
                (void)Self;
                return Function(ParamFromBlock<A>(Parms, Offsets[I])...);
            }
            else
            {
                using FOwner = typename FTraits::FOwner;
                return (dynamic_cast<FOwner*>(Self)->*Function)(ParamFromBlock<A>(Parms, Offsets[I])...);
            }
        };
        if constexpr (std::is_void_v<FReturn>)
        {
            Call();
        }
        else
        {
            *reinterpret_cast<TStored<FReturn>*>(Parms + ReturnOffset) = Call();
        }
    };
}

template <class TOwner, class M> std::function<void*(void*)> ObjectMemberAccess(M TOwner::*Member)
{
    return [Member](void* Container) -> void*
    { return &(static_cast<TOwner*>(static_cast<UObject*>(Container))->*Member); };
}
template <class TOwner, class M> std::function<void*(void*)> StructMemberAccess(M TOwner::*Member)
{
    return [Member](void* Container) -> void* { return &(static_cast<TOwner*>(Container)->*Member); };
}
} // namespace ReflectionDetail

// Builds a reflected function record from a static or member function. The parameter records name the
// parameters and give their defaults; types and out-parameters come from the signature. FUNC_Native and
// FUNC_Public (FUNC_Static for static functions, FUNC_Const for const member functions) are added to Flags.
template <class F>
UFunction MakeFunction(std::string Name, F Fn, std::vector<FReflectedParam> Params = {},
                       uint32_t Flags = FUNC_BlueprintCallable, FMetadataMap Metadata = {})
{
    using FTraits = ReflectionDetail::TFunctionTraits<F>;
    using FArgs = typename FTraits::FArgs;
    using FReturn = typename FTraits::FReturn;
    UFunction Function;
    Function.Name = std::move(Name);
    Function.Flags = Flags | FUNC_Native | FUNC_Public | (FTraits::bStatic ? FUNC_Static : FUNC_None) |
                     (FTraits::bConst ? FUNC_Const : FUNC_None);
    Function.Metadata = std::move(Metadata);
    ReflectionDetail::DescribeParams(Function, Params, static_cast<FArgs*>(nullptr));
    if constexpr (!std::is_void_v<FReturn>)
    {
        ReflectionDetail::AddParameter(Function, "ReturnValue", TypeOf<ReflectionDetail::TStored<FReturn>>(),
                                       CPF_Parm | CPF_OutParm | CPF_ReturnParm, std::nullopt);
    }
    ReflectionDetail::FinishParameters(Function);
    std::vector<size_t> Offsets;
    size_t ReturnOffset = 0;
    for (const std::unique_ptr<FProperty>& Parameter : Function.Params)
    {
        if (Parameter->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            ReturnOffset = Parameter->Offset;
        }
        else
        {
            Offsets.push_back(Parameter->Offset);
        }
    }
    Function.Native =
        ReflectionDetail::MakeThunk(Fn, std::move(Offsets), ReturnOffset, static_cast<FArgs*>(nullptr),
                                    std::make_index_sequence<std::tuple_size_v<FArgs>>());
    return Function;
}

template <class T> class TClassBuilder
{
  public:
    explicit TClassBuilder(UClass* InClass) : Class(InClass) {}

    // Names the super class; it is registered first when it registers itself on first use, and resolved later
    // otherwise (UClass::FindUnresolvedSuperClasses reports a super that never comes).
    template <class TSuper> TClassBuilder& Super()
    {
        static_assert(std::is_base_of_v<TSuper, T>, "the super class must be a base of the class");
        Class->SetSuperType(typeid(TSuper), TypeDetail::ClassOf<TSuper>());
        return *this;
    }

    TClassBuilder& Meta(std::string Key, std::string Value)
    {
        Class->SetMetadata(std::move(Key), std::move(Value));
        return *this;
    }
    TClassBuilder& Flags(EClassFlags ClassFlags)
    {
        Class->SetClassFlags(ClassFlags);
        return *this;
    }

    template <class F>
    TClassBuilder& Function(std::string Name, F Fn, std::vector<FReflectedParam> Params = {},
                            uint32_t Flags = FUNC_BlueprintCallable, FMetadataMap Metadata = {})
    {
        Class->AddFunction(MakeFunction(std::move(Name), Fn, std::move(Params), Flags, std::move(Metadata)));
        return *this;
    }

    template <class TOwner, class M>
    TClassBuilder& Property(std::string Name, M TOwner::*Member, EPropertyFlags Flags = CPF_DefaultEdit,
                            FMetadataMap Metadata = {})
    {
        static_assert(std::is_base_of_v<TOwner, T>, "the member must belong to the class or a base of it");
        FProperty Property;
        Property.Name = std::move(Name);
        Property.Type = TypeOf<M>();
        Property.Flags = Flags;
        Property.Metadata = std::move(Metadata);
        Property.Access = ReflectionDetail::ObjectMemberAccess<T, M>(static_cast<M T::*>(Member));
        Class->AddProperty(std::move(Property));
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
        Factory = []() -> UObject* { return new T(); }; // NewObject(Outer, Class) sets the context
    }
    UClass* Class = RegisterClass(std::move(CppName), std::move(PackageName), typeid(T), std::move(Factory));
    TClassBuilder<T> Builder(Class);
    if constexpr (!std::is_same_v<T, UObject>)
    {
        Class->SetSuperType(typeid(UObject), UObject::StaticClass());
    }
    return Builder;
}

template <class S> class TStructBuilder
{
  public:
    explicit TStructBuilder(UScriptStruct* InStruct) : Struct(InStruct) {}

    template <class M>
    TStructBuilder& Property(std::string Name, M S::*Member, EPropertyFlags Flags = CPF_DefaultEdit,
                             FMetadataMap Metadata = {})
    {
        FProperty Property;
        Property.Name = std::move(Name);
        Property.Type = TypeOf<M>();
        Property.Flags = Flags;
        Property.Metadata = std::move(Metadata);
        Property.Access = ReflectionDetail::StructMemberAccess<S, M>(Member);
        Struct->AddProperty(std::move(Property));
        return *this;
    }
    // A field that is not a member of its own: Access finds it inside the struct value (a row of a matrix).
    template <class M>
    TStructBuilder& PropertyAt(std::string Name, M* (*Access)(S&), EPropertyFlags Flags = CPF_DefaultEdit,
                               FMetadataMap Metadata = {})
    {
        FProperty Property;
        Property.Name = std::move(Name);
        Property.Type = TypeOf<M>();
        Property.Flags = Flags;
        Property.Metadata = std::move(Metadata);
        Property.Access = [Access](void* Container) -> void* { return Access(*static_cast<S*>(Container)); };
        Struct->AddProperty(std::move(Property));
        return *this;
    }
    TStructBuilder& Meta(std::string Key, std::string Value)
    {
        Struct->SetMetadata(std::move(Key), std::move(Value));
        return *this;
    }
    // The script constructor's positional arguments (see UScriptStruct::GetScriptConstructorFields).
    TStructBuilder& ScriptConstructor(std::vector<std::string> FieldNames)
    {
        Struct->SetScriptConstructorFields(std::move(FieldNames));
        return *this;
    }
    UScriptStruct* GetStruct() const { return Struct; }

  private:
    UScriptStruct* Struct;
};

template <class S> TStructBuilder<S> RegisterStruct(std::string CppName, std::string PackageName)
{
    static_assert(std::is_default_constructible_v<S> && std::is_copy_assignable_v<S>,
                  "a struct must be default constructible and copyable");
    UScriptStruct* Struct = UScriptStruct::RegisterStruct(std::move(CppName), std::move(PackageName),
                                                          typeid(S), sizeof(S), alignof(S));
    Struct->SetValueType(TypeOf<S>());
    return TStructBuilder<S>(Struct);
}

template <class E> class TEnumBuilder
{
  public:
    explicit TEnumBuilder(UEnum* InEnum) : Enum(InEnum) {}
    TEnumBuilder& Value(std::string Name, E EntryValue)
    {
        Enum->AddEntry(std::move(Name), static_cast<int64_t>(EntryValue));
        return *this;
    }
    TEnumBuilder& Meta(std::string Key, std::string Value)
    {
        Enum->SetMetadata(std::move(Key), std::move(Value));
        return *this;
    }
    UEnum* GetEnum() const { return Enum; }

  private:
    UEnum* Enum;
};

template <class E> TEnumBuilder<E> RegisterEnum(std::string CppName, std::string PackageName)
{
    static_assert(std::is_enum_v<E>, "only enumerations can be registered as enums");
    return TEnumBuilder<E>(UEnum::RegisterEnum(std::move(CppName), std::move(PackageName), typeid(E)));
}
