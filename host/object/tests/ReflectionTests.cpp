#include "object/Object.h"
#include "object/ScriptNames.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
    class UReflectedSample : public UObject
    {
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
        static UReflectedSample* Make(UObject* Outer) { return NewObject<UReflectedSample>(Outer); }
        double Scale(double Factor) { return Size * Factor; }
        void PostEditChangeProperty(FPropertyChangedEvent& Event) override { LastChanged = Event.GetPropertyName(); }

        double Size = 2.0;
        bool bVisible = true;
        int64_t Count = 0;
        std::string LastChanged;
    };

    class ReflectionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            UClass::Register<UReflectedSample>("UReflectedSample", "/Script/HostTests")
                .Meta("ScriptName", "Sample")
                .Function("Echo", &UReflectedSample::Echo, {Param("Text"), Param("Times", 1)}, FUNC_BlueprintCallable,
                          {{"Category", "Test"}, {"ToolTip", "Repeats text."}})
                .Function("Split", &UReflectedSample::Split, {Param("Text"), Param("OutLeft"), Param("OutRight")})
                .Function("Make", &UReflectedSample::Make, {Param("Outer")})
                .Function("Scale", &UReflectedSample::Scale, {Param("Factor")})
                .Property("Size", &UReflectedSample::Size)
                .Property("bVisible", &UReflectedSample::bVisible)
                .Property("Count", &UReflectedSample::Count, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
            Class = UClass::Find("ReflectedSample");
            ASSERT_NE(Class, nullptr);
        }
        void TearDown() override
        {
            CollectGarbage();
            UClass::Unregister("ReflectedSample");
        }
        FInvokeResult Call(const char* Name, const json& Args, UObject* Self = nullptr)
        {
            const UFunction* Function = Class->FindFunction(Name);
            return Function ? Function->Call(Self, Args) : FInvokeResult::Fail("no function");
        }
        UClass* Class = nullptr;
    };
}

TEST_F(ReflectionTest, DescribesFunctionsFromTheirSignatures)
{
    const UFunction* Echo = Class->FindFunction("Echo");
    ASSERT_NE(Echo, nullptr);
    EXPECT_EQ(Echo->ReturnType, "FString");
    ASSERT_EQ(Echo->Params.size(), 2u);
    EXPECT_EQ(Echo->Params[0].Type, "FString");
    EXPECT_EQ(Echo->Params[1].Type, "int32");
    EXPECT_EQ(*Echo->Params[1].Default, 1);
    EXPECT_TRUE(Echo->IsStatic());
    EXPECT_TRUE(Echo->IsScriptCallable());
    EXPECT_EQ(Echo->GetMetadata("ToolTip"), "Repeats text.");
    EXPECT_EQ(Echo->GetMetadata("Missing"), "");

    const UFunction* Split = Class->FindFunction("Split");
    EXPECT_EQ(Split->ReturnType, "bool");
    EXPECT_FALSE(Split->Params[0].bOut);
    EXPECT_TRUE(Split->Params[1].bOut);
    EXPECT_TRUE(Split->HasOutParams());

    EXPECT_FALSE(Class->FindFunction("Scale")->IsStatic());
    EXPECT_EQ(Class->FindFunction("Make")->ReturnType, "UReflectedSample*");
    EXPECT_EQ(Class->GetScriptName(), "Sample");
    EXPECT_EQ(UClass::Find("Sample"), Class);
}

TEST_F(ReflectionTest, InvokesWithJsonArgumentsAndDefaults)
{
    struct FCase
    {
        const char* Function;
        json Args;
        json Expected;
    };
    const FCase Cases[] = {
        {"Echo", json::array({"ab", 3}), "ababab"},
        {"Echo", json::array({"ab"}), "ab"},                       // default fills the missing trailing argument
        {"Echo", json{{"Text", "x"}, {"Times", 2}}, "xx"},         // arguments by name
        {"Echo", json::array({"ab", 2.0}), "abab"},                // an integral float is an integer
        {"Split", json::array({"a,b"}), json{{"ReturnValue", true}, {"OutLeft", "a"}, {"OutRight", "b"}}},
        {"Split", json::array({"ab"}), json{{"ReturnValue", false}, {"OutLeft", ""}, {"OutRight", ""}}},
    };
    for (const FCase& Case : Cases)
    {
        const FInvokeResult Result = Call(Case.Function, Case.Args);
        EXPECT_TRUE(Result.bOk) << Case.Function << " " << Case.Args.dump() << ": " << Result.Error;
        EXPECT_EQ(Result.Value, Case.Expected) << Case.Function << " " << Case.Args.dump();
    }
}

TEST_F(ReflectionTest, RejectsBadArgumentsWithAMessage)
{
    struct FCase
    {
        const char* Function;
        json Args;
        const char* ErrorPart;
    };
    const FCase Cases[] = {
        {"Echo", json::array(), "missing argument Text"},
        {"Echo", json::array({1}), "parameter Text: expected a string"},
        {"Echo", json::array({"a", 1.5}), "parameter Times: expected an integer"},
        {"Echo", json::array({"a", 1, 2}), "too many arguments"},
        {"Echo", json::array({"a", 5000000000LL}), "out of range"},
        {"Echo", json("text"), "arguments must be an array or an object"},
        {"Scale", json::array({2.0}), "needs an object"},
    };
    for (const FCase& Case : Cases)
    {
        const FInvokeResult Result = Call(Case.Function, Case.Args);
        EXPECT_FALSE(Result.bOk) << Case.Args.dump();
        EXPECT_NE(Result.Error.find(Case.ErrorPart), std::string::npos) << Result.Error;
    }
}

TEST_F(ReflectionTest, PassesObjectsAsHandlesAndCallsMemberFunctions)
{
    const FInvokeResult Made = Call("Make", json::array({nullptr}));
    ASSERT_TRUE(Made.bOk) << Made.Error;
    ASSERT_TRUE(Made.Value.is_object());
    EXPECT_EQ(Made.Value["$class"], "ReflectedSample");
    UObject* Object = FWeakObjectHandle::Unpack(Made.Value["$id"].get<int64_t>()).Resolve();
    ASSERT_NE(Object, nullptr);
    EXPECT_EQ(Made.Value["$object"], Object->GetPathName());

    const FInvokeResult Scaled = Call("Scale", json::array({1.5}), Object);
    ASSERT_TRUE(Scaled.bOk) << Scaled.Error;
    EXPECT_DOUBLE_EQ(Scaled.Value.get<double>(), 3.0);

    // The object made inside the first object is found again from its JSON form.
    const FInvokeResult Inner = Call("Make", json::array({Made.Value}));
    ASSERT_TRUE(Inner.bOk) << Inner.Error;
    EXPECT_EQ(FWeakObjectHandle::Unpack(Inner.Value["$id"].get<int64_t>()).Resolve()->GetOuter(), Object);

    // A member function on an object of another class is refused.
    UObject Plain;
    EXPECT_FALSE(Call("Scale", json::array({1.0}), &Plain).bOk);

    CollectGarbage();
    const FInvokeResult Stale = Call("Make", json::array({Made.Value}));
    EXPECT_FALSE(Stale.bOk);
    EXPECT_NE(Stale.Error.find("no longer exists"), std::string::npos);
}

TEST_F(ReflectionTest, PropertiesReadAndWriteThroughTheEditPath)
{
    UReflectedSample* Sample = NewObject<UReflectedSample>();
    json Value;
    ASSERT_TRUE(Sample->GetEditorProperty("size", Value));
    EXPECT_EQ(Value, 2.0);
    ASSERT_TRUE(Sample->GetEditorProperty("visible", Value));   // snake_case drops a bool's "b"
    EXPECT_EQ(Value, true);

    std::string Error;
    ASSERT_TRUE(Sample->SetEditorProperty("Size", 4.5, &Error)) << Error;
    EXPECT_EQ(Sample->Size, 4.5);
    EXPECT_EQ(Sample->LastChanged, "Size");

    EXPECT_FALSE(Sample->SetEditorProperty("size", "big", &Error));
    EXPECT_NE(Error.find("expected a number"), std::string::npos);
    EXPECT_FALSE(Sample->SetEditorProperty("count", 3, &Error));
    EXPECT_NE(Error.find("read-only"), std::string::npos);
    EXPECT_FALSE(Sample->GetEditorProperty("nope", Value, &Error));
    EXPECT_NE(Error.find("Failed to find property"), std::string::npos);
    EXPECT_EQ(Class->FindProperty("Count")->Type, "int64");
}

TEST(ScriptNamesTest, SnakeCase)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"GetCameraCalibration", "get_camera_calibration"},
        {"ChooseRigSetupFile", "choose_rig_setup_file"},
        {"LoadURL", "load_url"},
        {"URLPath", "url_path"},
        {"Vector2D", "vector2d"},
        {"already_snake", "already_snake"},
        {"X", "x"},
    };
    for (const auto& [Name, Expected] : Cases)
    {
        EXPECT_EQ(ScriptNames::ToSnakeCase(Name), Expected);
    }
    EXPECT_EQ(ScriptNames::ToSnakeCase("bIsEnabled", true), "is_enabled");
    EXPECT_EQ(ScriptNames::ToSnakeCase("bIsEnabled", false), "b_is_enabled");
}
