// Type descriptors of every kind, struct and enum registration, functions with parameter blocks.

#include "core/Math/Transform.h"
#include "object/ClassBuilder.h"
#include "object/ObjectMacros.h"
#include "object/ObjectSerializer.h"
#include "object/Package.h"
#include "object/ScriptFunctions.h"
#include "object/ScriptNames.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
enum class ETestShade : uint8_t
{
    Light = 0,
    Dark = 5,
};

class USample : public UObject
{
    GENERATED_BODY()
  public:
    static std::string Echo(const std::string& Text, int32_t Times)
    {
        std::string Out;
        for (int32_t Index = 0; Index < Times; ++Index)
        {
            Out += Text;
        }
        return Out;
    }
    static bool Split(const std::string& Text, std::string& OutLeft, std::string& OutRight)
    {
        const size_t Comma = Text.find(',');
        if (Comma == std::string::npos)
        {
            return false;
        }
        OutLeft = Text.substr(0, Comma);
        OutRight = Text.substr(Comma + 1);
        return true;
    }
    FVector Offset(const FVector& By, double Scale) const { return Location + By * Scale; }
    void SetLocationOffset(FVector NewOffset) { Location = NewOffset; }

    FVector Location{1, 2, 3};
    ETestShade Shade = ETestShade::Light;
    std::map<int32_t, FVector> Points;
    std::vector<FTransform> Poses;
    TSubclassOf<UObject> Kind;
    TSoftObjectPtr<UObject> Later;
    FName Tag;
};
} // namespace

TARVIX_IMPLEMENT_CLASS(USample, "/Script/HostTests")
{
    RegisterEnum<ETestShade>("ETestShade", "/Script/HostTests")
        .Value("TS_Light", ETestShade::Light)
        .Value("TS_Dark", ETestShade::Dark);
    Builder.Super<UObject>()
        .Function("Echo", &USample::Echo, {Param("Text"), Param("Times", 1)}, FUNC_BlueprintCallable,
                  {{"ToolTip", "Repeats text."}})
        .Function("Split", &USample::Split, {Param("Text"), Param("OutLeft"), Param("OutRight")})
        .Function("Offset", &USample::Offset, {Param("By"), Param("Scale", 1.0)})
        .Function("SetLocationOffset", &USample::SetLocationOffset, {Param("NewOffset")})
        .Property("Location", &USample::Location)
        .Property("Shade", &USample::Shade)
        .Property("Points", &USample::Points)
        .Property("Poses", &USample::Poses)
        .Property("Kind", &USample::Kind)
        .Property("Later", &USample::Later)
        .Property("Tag", &USample::Tag);
}

TEST(Reflection, TypeDescriptorsCarryKindsAndInnerTypes)
{
    const UClass* Class = USample::StaticClass();
    struct FRow
    {
        const char* Property;
        EPropertyKind Kind;
        const char* Display;
    };
    const FRow Rows[] = {
        {"Location", EPropertyKind::Struct, "FVector"},
        {"Shade", EPropertyKind::Enum, "ETestShade"},
        {"Points", EPropertyKind::Map, "TMap<int32,FVector>"},
        {"Poses", EPropertyKind::Array, "TArray<FTransform>"},
        {"Kind", EPropertyKind::Class, "TSubclassOf<UObject>"},
        {"Later", EPropertyKind::SoftObject, "TSoftObjectPtr<UObject>"},
        {"Tag", EPropertyKind::Name, "FName"},
    };
    for (const FRow& Row : Rows)
    {
        const FProperty* Property = Class->FindProperty(Row.Property);
        ASSERT_NE(Property, nullptr) << Row.Property;
        EXPECT_EQ(Property->Type->Kind, Row.Kind) << Row.Property;
        EXPECT_EQ(Property->Type->GetDisplayName(), Row.Display) << Row.Property;
    }
    EXPECT_EQ(Class->FindProperty("Location")->Type->GetStruct(), UScriptStruct::Find("Vector"));
    EXPECT_EQ(Class->FindProperty("Points")->Type->Key->Kind, EPropertyKind::Int32);
    EXPECT_EQ(
        Class->FindProperty("Poses")->Type->Inner->GetStruct()->FindProperty("Rotation")->Type->GetStruct(),
        UScriptStruct::Find("FQuat"));
    EXPECT_EQ(Class->FindProperty("Shade")->Type->GetEnum()->GetNameByValue(5), "TS_Dark");
}

TEST(Reflection, ValueFormRoundTripsAndRefusesBadValues)
{
    USample* Sample = NewObject<USample>();
    const UClass* Class = USample::StaticClass();
    auto Set = [&](const char* Name, const json& Value, std::string& Error)
    {
        const FProperty* Property = Class->FindProperty(Name);
        return Property->Type->FromValue(Value, Property->ContainerPtrToValuePtr(static_cast<void*>(Sample)),
                                         Error);
    };
    auto Get = [&](const char* Name)
    {
        const FProperty* Property = Class->FindProperty(Name);
        return Property->Type->ToValue(Property->ContainerPtrToValuePtr(static_cast<void*>(Sample)));
    };
    std::string Error;
    EXPECT_TRUE(Set("Points", {{"3", {{"X", 1}, {"Y", 2}, {"Z", 3}}}}, Error)) << Error;
    EXPECT_EQ(Sample->Points.at(3), FVector(1, 2, 3));
    EXPECT_EQ(Get("Points"), json({{"3", {{"X", 1.0}, {"Y", 2.0}, {"Z", 3.0}}}}));
    EXPECT_TRUE(Set("Shade", "ts_dark", Error));
    EXPECT_EQ(Sample->Shade, ETestShade::Dark);
    EXPECT_EQ(Get("Shade"), "TS_Dark");
    EXPECT_TRUE(Set("Location", {{"Z", 9}}, Error)); // members left out keep their values
    EXPECT_EQ(Sample->Location, FVector(1, 2, 9));
    EXPECT_TRUE(Set("Kind", "Sample", Error)) << Error;
    EXPECT_EQ(Sample->Kind.Get(), USample::StaticClass());

    struct FBad
    {
        const char* Property;
        json Value;
        const char* Expect;
    };
    const FBad Bad[] = {
        {"Points", {{"three", {{"X", 1}}}}, "expected a number as the key"},
        {"Shade", "TS_Grey", "is not a value of ETestShade"},
        {"Shade", 2, "is not a value of ETestShade"},
        {"Location", {{"W", 1}}, "FVector has no member \"W\""},
        {"Location", "1,2,3", "expected an object"},
        {"Poses", {{{"Scale3D", {{"X", "big"}}}}}, "[0]: .Scale3D: .X: expected a number"},
        {"Kind", "NoSuchClass", "no class named \"NoSuchClass\""},
    };
    const FVector Before = Sample->Location;
    for (const FBad& Row : Bad)
    {
        std::string Message;
        EXPECT_FALSE(Set(Row.Property, Row.Value, Message)) << Row.Property << " " << Row.Value;
        EXPECT_NE(Message.find(Row.Expect), std::string::npos) << Message;
    }
    EXPECT_EQ(Sample->Location, Before);
}

TEST(Reflection, FunctionsRunFromValuesAndFromAParameterBlock)
{
    const UClass* Class = USample::StaticClass();
    USample* Sample = NewObject<USample>();
    FInvokeResult Result = Class->FindFunction("Echo")->Call(nullptr, json::array({"ab"}));
    EXPECT_TRUE(Result.bOk) << Result.Error;
    EXPECT_EQ(Result.Value, "ab");
    Result = Class->FindFunction("Split")->Call(nullptr, {{"Text", "l,r"}});
    EXPECT_EQ(Result.Value, json({{"ReturnValue", true}, {"OutLeft", "l"}, {"OutRight", "r"}}));
    Result = Class->FindFunction("Offset")->Call(Sample, json::array({{{"X", 1}, {"Y", 1}, {"Z", 1}}, 2}));
    EXPECT_EQ(Result.Value, json({{"X", 3.0}, {"Y", 4.0}, {"Z", 5.0}}));
    EXPECT_EQ(Class->FindFunction("Offset")->GetReturnProperty()->Type->GetStruct()->GetCppName(), "FVector");

    for (const auto& [Args, Expect] :
         std::vector<std::pair<json, std::string>>{{json::array({3}), "parameter Text: expected a string"},
                                                   {json::array(), "missing argument Text"},
                                                   {json::array({"a", 1, 2}), "too many arguments"}})
    {
        Result = Class->FindFunction("Echo")->Call(nullptr, Args);
        EXPECT_FALSE(Result.bOk);
        EXPECT_NE(Result.Error.find(Expect), std::string::npos) << Result.Error;
    }
    EXPECT_FALSE(Class->FindFunction("Offset")->Call(nullptr, json::array()).bOk); // needs an object

    // A caller that knows the layout passes a block shaped like a struct of the parameters.
    UFunction* SetOffset = Sample->FindFunction("SetLocationOffset");
    ASSERT_NE(SetOffset, nullptr);
    struct
    {
        FVector NewOffset;
    } Parms{FVector(0, 0, 0)};
    EXPECT_EQ(SetOffset->ParmsSize, sizeof(Parms));
    Sample->ProcessEvent(SetOffset, &Parms);
    EXPECT_EQ(Sample->Location, FVector(0, 0, 0));
    EXPECT_EQ(Sample->FindFunction("NoSuchFunction"), nullptr);
}

TEST(Reflection, ModuleFunctionsLiveInTheObjectRoom)
{
    FScriptFunctions::Register(
        "triple", MakeFunction("Triple", +[](int32_t Value) { return Value * 3; }, {Param("Value")}));
    ASSERT_NE(FScriptFunctions::Find("triple"), nullptr);
    EXPECT_EQ(FScriptFunctions::Find("triple")->Call(nullptr, json::array({4})).Value, 12);
    FScriptFunctions::Unregister("triple");
    EXPECT_EQ(FScriptFunctions::Find("triple"), nullptr);
}

TEST(Reflection, SavedPropertiesRoundTripAndErrorsNameTheJsonPath)
{
    USample* Source = NewObject<USample>();
    Source->Location = FVector(4, 5, 6);
    Source->Points = {{2, FVector(1, 1, 1)}};
    Source->Shade = ETestShade::Dark;
    const json Saved = FObjectSerializer::SaveProperties(Source);
    EXPECT_FALSE(Saved.contains("Tag")); // unchanged from the class default
    EXPECT_EQ(Saved["Shade"], "TS_Dark");

    USample* Copy = NewObject<USample>();
    std::string Error;
    ASSERT_TRUE(FObjectSerializer::LoadProperties(Copy, Saved, "/actors/0/properties", Error)) << Error;
    EXPECT_EQ(Copy->Location, Source->Location);
    EXPECT_EQ(Copy->Points, Source->Points);
    EXPECT_EQ(Copy->Shade, ETestShade::Dark);

    struct FRow
    {
        json Properties;
        const char* Expect;
    };
    const FRow Rows[] = {
        {{{"Location", {{"X", "far"}}}}, "/p/Location/X: expected a number"},
        {{{"Poses", json::array({json::object(), {{"Scale3D", {{"Z", true}}}}})}},
         "/p/Poses/1/Scale3D/Z: expected a number"},
        {{{"Points", {{"7", {{"Q", 1}}}}}}, "/p/Points/7: FVector has no member \"Q\""},
        {{{"Colour", 1}}, "/p/Colour: Sample has no saved property of that name"},
        {json::array(), "/p: expected an object of properties"},
    };
    for (const FRow& Row : Rows)
    {
        const FVector Before = Copy->Location;
        EXPECT_FALSE(
            FObjectSerializer::LoadProperties(Copy, {{"Location", {{"X", 9}}}, {"Bad", 1}}, "/p", Error));
        EXPECT_EQ(Copy->Location, Before); // nothing is written when anything fails
        EXPECT_FALSE(FObjectSerializer::LoadProperties(Copy, Row.Properties, "/p", Error));
        EXPECT_EQ(Error, Row.Expect);
    }
}

TEST(ScriptNamesTest, ReflectedNamesBecomeTheNamesScriptsWrite)
{
    struct FCase
    {
        const char* Name;
        bool bIsBool;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"GetCameraCalibration", false, "get_camera_calibration"},
        {"LoadURL", false, "load_url"},
        {"URLPath", false, "url_path"},
        {"Vector2D", false, "vector2d"},
        {"bIsEnabled", true, "is_enabled"},
        {"bAsync", true, "async_"},
        {"Class", false, "class_"},
        {"Global", false, "global_"},
        {"Format", false, "format"},
        {"bIn", true, "in_"},
        {"Import", false, "import_"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ScriptNames::ToSnakeCase(Case.Name, Case.bIsBool), Case.Expected) << Case.Name;
    }
}
