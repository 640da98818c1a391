#pragma once

// Markers of reflected declarations. The host registers classes explicitly (UClass::Register), so the markers
// only document intent and expand to nothing, except GENERATED_BODY, which declares StaticClass.
//
//   UCLASS() class UTarvixBridge : public UBlueprintFunctionLibrary { GENERATED_BODY() public: ... };
//   IMPLEMENT_UCLASS_STATICCLASS(UTarvixBridge)   // in one source file
//
// TARVIX_GENERATED_BODY(Class, Super) also declares ThisClass and Super.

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

#define GENERATED_BODY(...)                                                                                       \
public:                                                                                                          \
    static UClass* StaticClass();                                                                                \
                                                                                                                 \
private:

#define GENERATED_UCLASS_BODY(...) GENERATED_BODY()

#define TARVIX_GENERATED_BODY(ClassName, SuperName)                                                               \
public:                                                                                                          \
    using ThisClass = ClassName;                                                                                 \
    using Super = SuperName;                                                                                     \
    static UClass* StaticClass();                                                                                \
                                                                                                                 \
private:

// Looks the class up by its C++ type: null until it is registered.
#define IMPLEMENT_UCLASS_STATICCLASS(ClassName)                                                                   \
    UClass* ClassName::StaticClass() { return UClass::FindByType(typeid(ClassName)); }
