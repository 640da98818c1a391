#pragma once

// Markers of reflected declarations. The host registers types explicitly (object/ClassBuilder.h), so the
// markers only document intent and expand to nothing, except GENERATED_BODY, which declares StaticClass.
//
//   UCLASS() class UTarvixBridge : public UObject { GENERATED_BODY() public: ... };
//   IMPLEMENT_UCLASS_STATICCLASS(UTarvixBridge)   // a module class registered when its library loads
//
//   // A host class that registers itself on first use (so any link order works, super classes first):
//   TARVIX_IMPLEMENT_CLASS(AActor, "/Script/Engine") { Builder.Super<UObject>().Property(...); }

#include "object/Object.h"

#define UCLASS(...)
#define USTRUCT(...)
#define UENUM(...)
#define UINTERFACE(...)
#define UFUNCTION(...)
#define UPROPERTY(...)
#define UPARAM(...)
#define UMETA(...)
#define UDELEGATE(...)

#define GENERATED_BODY(...)                                                                                  \
  public:                                                                                                    \
    static UClass* StaticClass();                                                                            \
                                                                                                             \
  private:

#define GENERATED_UCLASS_BODY(...) GENERATED_BODY()

#define TARVIX_GENERATED_BODY(ClassName, SuperName)                                                          \
  public:                                                                                                    \
    using ThisClass = ClassName;                                                                             \
    using Super = SuperName;                                                                                 \
    static UClass* StaticClass();                                                                            \
                                                                                                             \
  private:

// Looks the class up by its C++ type: null until it is registered.
#define IMPLEMENT_UCLASS_STATICCLASS(ClassName)                                                              \
    UClass* ClassName::StaticClass()                                                                         \
    {                                                                                                        \
        return UClass::FindByType(typeid(ClassName));                                                        \
    }

// Defines ClassName::StaticClass() so that it registers the class on first use (and once more while its
// library loads), with the body that follows as the description: `Builder` is the TClassBuilder<ClassName>.
// Needs object/ClassBuilder.h.
#define TARVIX_IMPLEMENT_CLASS(ClassName, PackageName)                                                       \
    static void TarvixDescribe_##ClassName(TClassBuilder<ClassName>& Builder);                               \
    UClass* ClassName::StaticClass()                                                                         \
    {                                                                                                        \
        static UClass* const Class = []                                                                      \
        {                                                                                                    \
            TClassBuilder<ClassName> Builder = UClass::Register<ClassName>(#ClassName, PackageName);         \
            TarvixDescribe_##ClassName(Builder);                                                             \
            return Builder.GetClass();                                                                       \
        }();                                                                                                 \
        return Class;                                                                                        \
    }                                                                                                        \
    [[maybe_unused]] static UClass* const TarvixRegistered_##ClassName = ClassName::StaticClass();           \
    static void TarvixDescribe_##ClassName(TClassBuilder<ClassName>& Builder)
