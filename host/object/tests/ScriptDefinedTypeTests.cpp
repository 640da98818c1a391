#include "object/ClassBuilder.h"
#include "object/GarbageCollection.h"
#include "object/ObjectMacros.h"
#include "object/ScriptDefinedClass.h"
#include "object/ScriptDefinedEnum.h"
#include "object/ScriptDefinedStruct.h"
#include "object/TypeOf.h"

#include "core/Math/Vector.h"

#include <gtest/gtest.h>

namespace
{
class UScriptBase : public UObject
{
    GENERATED_BODY()
  public:
    int32_t Native = 1;
};
} // namespace

TARVIX_IMPLEMENT_CLASS(UScriptBase, "/Script/HostTests")
{
    Builder.Super<UObject>().Property("Native", &UScriptBase::Native);
}

namespace
{
int32_t& IntOf(const UClass* Class, UObject* Object, const char* Name)
{
    return *static_cast<int32_t*>(Class->FindProperty(Name)->ContainerPtrToValuePtr(Object));
}

TEST(ScriptDefinedTypes, ObjectsOfAScriptClassKeepTheirOwnValuesFromTheDefault)
{
    std::string Error;
    UClass* Class = FScriptDefinedClasses::DefineClass("Counter", UScriptBase::StaticClass(), Error);
    ASSERT_NE(Class, nullptr) << Error;
    ASSERT_NE(FScriptDefinedClasses::AddProperty(Class, "count", TypeOf<int32_t>(), 7, {}, Error), nullptr)
        << Error;
    EXPECT_EQ(Class->GetPathName(), "/Engine/PythonTypes.Counter");
    EXPECT_TRUE(FScriptDefinedClasses::IsScriptClassPath(Class->GetPathName()));

    UObject* First = NewObject(nullptr, Class);
    UObject* Second = NewObject(nullptr, Class);
    ASSERT_TRUE(First && Second);
    EXPECT_EQ(First->GetClass(), Class);
    EXPECT_NE(Cast<UScriptBase>(First), nullptr); // an object of the nearest C++ class
    IntOf(Class, First, "count") = 3;
    EXPECT_EQ(IntOf(Class, First, "count"), 3);
    EXPECT_EQ(IntOf(Class, Second, "count"), 7);
    EXPECT_EQ(IntOf(Class, Class->GetDefaultObject(), "count"), 7);

    // Values of collected objects are freed; live ones stay.
    Second->AddToRoot();
    First->MarkAsGarbage();
    CollectGarbage();
    EXPECT_GE(FScriptDefinedClasses::ReleaseValuesOfDeletedObjects(), 1);
    EXPECT_EQ(IntOf(Class, Second, "count"), 7);
    EXPECT_EQ(FScriptDefinedClasses::ReleaseValuesOfDeletedObjects(), 0);
    Second->RemoveFromRoot();
}

TEST(ScriptDefinedTypes, DefinitionsThatWouldBreakTheRegistryAreRefused)
{
    std::string Error;
    struct FCase
    {
        const char* Name;
        UClass* Super;
        const char* Says;
    };
    const FCase Cases[] = {
        {"ScriptBase", UScriptBase::StaticClass(), "would replace the engine's class"},
        {"Bad Name", UScriptBase::StaticClass(), "cannot name a class"},
        {"Orphan", nullptr, "needs a registered base class"},
    };
    for (const FCase& Case : Cases)
    {
        Error.clear();
        EXPECT_EQ(FScriptDefinedClasses::DefineClass(Case.Name, Case.Super, Error), nullptr) << Case.Name;
        EXPECT_NE(Error.find(Case.Says), std::string::npos) << Case.Name << ": " << Error;
    }
    UClass* Class = FScriptDefinedClasses::DefineClass("Checked", UScriptBase::StaticClass(), Error);
    ASSERT_NE(Class, nullptr);
    EXPECT_EQ(FScriptDefinedClasses::AddProperty(Class, "Native", TypeOf<int32_t>(), nullptr, {}, Error),
              nullptr);
    EXPECT_NE(Error.find("already defined"), std::string::npos) << Error;
    EXPECT_EQ(FScriptDefinedClasses::AddProperty(Class, "count", TypeOf<int32_t>(), "many", {}, Error),
              nullptr);
    EXPECT_NE(Error.find("does not fit its type int32"), std::string::npos) << Error;
}

TEST(ScriptDefinedTypes, ScriptStructsAndEnumsConvertTheirValuesAndRefuseBadOnes)
{
    std::string Error;
    UScriptStruct* Struct = FScriptDefinedStructs::DefineStruct(
        "Span", {{"Low", TypeOf<float>()}, {"Label", TypeOf<std::string>()}, {"At", TypeOf<FVector>()}},
        Error);
    ASSERT_NE(Struct, nullptr) << Error;
    const FPropertyType* Type = Struct->GetValueType();
    std::vector<unsigned char> Memory(Type->Size + Type->Alignment);
    void* Value =
        Memory.data() +
        (Type->Alignment - reinterpret_cast<uintptr_t>(Memory.data()) % Type->Alignment) % Type->Alignment;
    Type->Construct(Value);
    const nlohmann::json Form = {{"Low", 1.5}, {"Label", "m"}, {"At", {{"X", 1.0}, {"Y", 2.0}, {"Z", 3.0}}}};
    ASSERT_TRUE(Type->FromValue(Form, Value, Error)) << Error;
    EXPECT_EQ(Type->ToValue(Value), Form);
    // A bad field leaves the whole value as it was.
    EXPECT_FALSE(Type->FromValue({{"Low", 9.0}, {"Label", 4}}, Value, Error));
    EXPECT_EQ(Type->ToValue(Value), Form);
    Type->Destroy(Value);
    EXPECT_EQ(FScriptDefinedStructs::DefineStruct("Vector", {}, Error), nullptr);

    UEnum* Enum = FScriptDefinedEnums::DefineEnum("Level", {{"LOW", 0, {}}, {"HIGH", 9, {}}}, Error);
    ASSERT_NE(Enum, nullptr) << Error;
    const FPropertyType* EnumType = FScriptDefinedEnums::ValueTypeOf(Enum);
    uint8_t Byte = 0;
    EXPECT_TRUE(EnumType->FromValue("HIGH", &Byte, Error)) << Error;
    EXPECT_EQ(Byte, 9);
    EXPECT_EQ(EnumType->ToValue(&Byte), "HIGH");
    EXPECT_FALSE(EnumType->FromValue(4, &Byte, Error));
    EXPECT_EQ(Byte, 9);
    using FEntries = std::vector<FScriptDefinedEnums::FScriptEntry>;
    for (const FEntries& Entries : {FEntries{{"BIG", 256, {}}}, FEntries{{"A", 1, {}}, {"B", 1, {}}},
                                    FEntries{{"A", 1, {}}, {"A", 2, {}}}})
    {
        EXPECT_EQ(FScriptDefinedEnums::DefineEnum("Broken", Entries, Error), nullptr);
    }
}
} // namespace
