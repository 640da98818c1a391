// Values at the edges: every property kind survives save text and load at its extreme values, and NaN or
// infinity is refused where scripts and the details panel set values, so nothing unloadable is ever stored.

#include "core/Math/Vector.h"
#include "object/ClassBuilder.h"
#include "object/Function.h"
#include "object/ObjectMacros.h"
#include "object/ObjectSerializer.h"
#include "object/Package.h"
#include "object/PropertyEdit.h"
#include "object/SoftObjectPath.h"
#include "object/StrongObjectPtr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nlohmann::json;

namespace
{
enum class ELimitShade : uint8_t
{
    Light = 0,
    Dark = 255,
};

class ULimits : public UObject
{
    GENERATED_BODY()
  public:
    int8_t Int8 = 0;
    int16_t Int16 = 0;
    int32_t Int32 = 0;
    int64_t Int64 = 0;
    uint8_t UInt8 = 0;
    uint16_t UInt16 = 0;
    uint32_t UInt32 = 0;
    uint64_t UInt64 = 0;
    float Float = 0;
    double Double = 0;
    bool bFlag = false;
    std::string Text;
    FName Label;
    ELimitShade Shade = ELimitShade::Light;
    FVector Location{0, 0, 0};
    std::vector<float> Floats;
    std::vector<std::string> Texts;
    std::map<std::string, double> Weights;
    std::map<int64_t, FVector> Points;
    UObject* Other = nullptr;
    UClass* Kind = nullptr;
    FSoftObjectPath Soft;
    nlohmann::json Any;
    float ScreenSize = 1;

    void Place(const FVector& NewLocation) { Location = NewLocation; }
};

template <class T> using Lim = std::numeric_limits<T>;

// Saves every property, writes it as the level writer does, reads the text back into a fresh object.
ULimits* RoundTrip(const ULimits* Source, UObject* Outer)
{
    const json Saved = FObjectSerializer::SaveProperties(Source, false);
    const std::string Text = Saved.dump(2, ' ', false, json::error_handler_t::replace);
    ULimits* Loaded = NewObject<ULimits>(Outer);
    std::string Error;
    EXPECT_TRUE(FObjectSerializer::LoadProperties(Loaded, json::parse(Text), "/p", Error)) << Error << "\n"
                                                                                           << Text;
    return Loaded;
}

void ExpectSame(const ULimits* A, const ULimits* B)
{
    for (const FProperty* Property : A->GetClass()->GetOwnProperties())
    {
        EXPECT_TRUE(Property->Type->Identical(Property->ContainerPtrToValuePtr(static_cast<const void*>(A)),
                                              Property->ContainerPtrToValuePtr(static_cast<const void*>(B))))
            << Property->Name << ": "
            << Property->Type->ToValue(Property->ContainerPtrToValuePtr(static_cast<const void*>(B))).dump();
    }
}

class ValueLimitTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Package = CreatePackage("/Game/ValueLimitTest");
        Object = NewObject<ULimits>(Package, NAME_None, RF_Transactional);
        Keep.Reset(Object);
    }
    UPackage* Package = nullptr;
    ULimits* Object = nullptr;
    TStrongObjectPtr<ULimits> Keep;
};
} // namespace

TARVIX_IMPLEMENT_CLASS(ULimits, "/Script/HostTests")
{
    RegisterEnum<ELimitShade>("ELimitShade", "/Script/HostTests")
        .Value("LS_Light", ELimitShade::Light)
        .Value("LS_Dark", ELimitShade::Dark);
    Builder.Super<UObject>()
        .Property("Int8", &ULimits::Int8)
        .Property("Int16", &ULimits::Int16)
        .Property("Int32", &ULimits::Int32)
        .Property("Int64", &ULimits::Int64)
        .Property("UInt8", &ULimits::UInt8)
        .Property("UInt16", &ULimits::UInt16)
        .Property("UInt32", &ULimits::UInt32)
        .Property("UInt64", &ULimits::UInt64)
        .Property("Float", &ULimits::Float)
        .Property("Double", &ULimits::Double)
        .Property("bFlag", &ULimits::bFlag)
        .Property("Text", &ULimits::Text)
        .Property("Label", &ULimits::Label)
        .Property("Shade", &ULimits::Shade)
        .Property("Location", &ULimits::Location)
        .Property("Floats", &ULimits::Floats)
        .Property("Texts", &ULimits::Texts)
        .Property("Weights", &ULimits::Weights)
        .Property("Points", &ULimits::Points)
        .Property("Other", &ULimits::Other)
        .Property("Kind", &ULimits::Kind)
        .Property("Soft", &ULimits::Soft)
        .Property("Any", &ULimits::Any)
        .Property("ScreenSize", &ULimits::ScreenSize, CPF_DefaultEdit, {{"ClampMin", "0"}, {"ClampMax", "1"}})
        .Function("Place", &ULimits::Place, {Param("NewLocation")});
}

TEST_F(ValueLimitTest, EveryKindSurvivesSaveAndLoadAtItsExtremes)
{
    // Largest values, then smallest (lowest, denormals), then empty containers.
    Object->Int8 = Lim<int8_t>::max();
    Object->Int16 = Lim<int16_t>::max();
    Object->Int32 = Lim<int32_t>::max();
    Object->Int64 = Lim<int64_t>::max();
    Object->UInt8 = Lim<uint8_t>::max();
    Object->UInt16 = Lim<uint16_t>::max();
    Object->UInt32 = Lim<uint32_t>::max();
    Object->UInt64 = Lim<uint64_t>::max();
    Object->Float = Lim<float>::max();
    Object->Double = Lim<double>::max();
    Object->bFlag = true;
    Object->Text = std::string(100000, 'x') + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"\\\n\t";
    Object->Label = FName("\xE6\x97\xA5\xE6\x9C\xAC");
    Object->Shade = ELimitShade::Dark;
    Object->Location = FVector(Lim<double>::max(), -Lim<double>::max(), Lim<double>::denorm_min());
    Object->Floats = {Lim<float>::max(), -Lim<float>::max(), Lim<float>::denorm_min(), Lim<float>::min(),
                      -0.0f};
    Object->Texts = {"", "\xF0\x9F\x98\x80", std::string(1, '\x01')};
    Object->Weights = {{"", Lim<double>::denorm_min()}, {"\xC3\xA9", -Lim<double>::max()}};
    Object->Points = {{Lim<int64_t>::min(), FVector(1, 2, 3)}, {Lim<int64_t>::max(), FVector(0, 0, 0)}};
    Object->Other = Package;
    Object->Kind = ULimits::StaticClass();
    Object->Soft = FSoftObjectPath("/Game/" + std::string(300, 'a') + "/\xC3\xA9." + std::string(300, 'a'));
    Object->Any = {{"big", Lim<uint64_t>::max()},
                   {"small", Lim<int64_t>::min()},
                   {"tiny", Lim<double>::denorm_min()},
                   {"nested", json::array({json::object(), json::array(), nullptr, ""})}};
    ExpectSame(Object, RoundTrip(Object, Package));

    Object->Int8 = Lim<int8_t>::min();
    Object->Int16 = Lim<int16_t>::min();
    Object->Int32 = Lim<int32_t>::min();
    Object->Int64 = Lim<int64_t>::min();
    Object->UInt8 = 0;
    Object->UInt16 = 0;
    Object->UInt32 = 0;
    Object->UInt64 = 0;
    Object->Float = Lim<float>::denorm_min();
    Object->Double = -Lim<double>::denorm_min();
    Object->bFlag = false;
    Object->Text.clear();
    Object->Label = FName();
    Object->Shade = ELimitShade::Light;
    Object->Location = FVector(Lim<double>::lowest(), Lim<double>::min(), -0.0);
    Object->Floats.clear();
    Object->Texts.clear();
    Object->Weights.clear();
    Object->Points.clear();
    Object->Other = nullptr;
    Object->Kind = nullptr;
    Object->Soft = FSoftObjectPath();
    Object->Any = json();
    ExpectSame(Object, RoundTrip(Object, Package));
}

TEST_F(ValueLimitTest, NonFiniteValuesAreRefusedWhereTheyWouldBeStored)
{
    const double NaN = std::nan(""), Inf = INFINITY;
    struct FRow
    {
        const char* Path;
        json Value;
        const char* Expect;
    };
    const FRow Rows[] = {
        {"Float", NaN, "Property 'Float': expected a finite number, got nan"},
        {"Double", -Inf, "Property 'Double': expected a finite number, got -inf"},
        {"Location",
         {{"X", 1}, {"Y", Inf}, {"Z", 0}},
         "Property 'Location': Y: expected a finite number, got inf"},
        {"Location.Z", NaN, "Property 'Z': expected a finite number, got nan"},
        {"Floats", {1.0, NaN}, "Property 'Floats': 1: expected a finite number, got nan"},
        {"Any", {{"deep", {NaN}}}, "Property 'Any': deep/0: expected a finite number, got nan"},
        {"Points", {{"3", {{"X", Inf}}}}, "Property 'Points': 3/X: expected a finite number, got inf"},
        // Clamping would turn infinity into the limit: refused first.
        {"ScreenSize", Inf, "Property 'ScreenSize': expected a finite number, got inf"},
        // A finite double beyond a float's range would be stored as infinity.
        {"Float", 1e39, "beyond the largest value"},
    };
    for (const FRow& Row : Rows)
    {
        for (const EPropertyEditSource Source :
             {EPropertyEditSource::Script, EPropertyEditSource::DetailsPanel})
        {
            const FPropertyEditResult Result = FPropertyEdit::SetValue(Object, Row.Path, Row.Value, Source);
            EXPECT_FALSE(Result) << Row.Path;
            EXPECT_NE(Result.Error.find(Row.Expect), std::string::npos) << Row.Path << ": " << Result.Error;
        }
    }
    EXPECT_EQ(Object->Float, 0);
    EXPECT_EQ(Object->ScreenSize, 1);
    EXPECT_EQ(Object->Location, FVector(0, 0, 0));
    EXPECT_TRUE(Object->Floats.empty());

    // The largest float itself is a value, and the text it saves as reads back.
    ASSERT_TRUE(FPropertyEdit::SetValue(Object, "Float", static_cast<double>(Lim<float>::max())));
    EXPECT_EQ(Object->Float, Lim<float>::max());

    // Script-callable functions parse arguments the same way.
    const UFunction* Place = Object->GetClass()->FindFunction("Place");
    ASSERT_NE(Place, nullptr);
    const FInvokeResult Call = Place->Call(Object, {{"NewLocation", {{"X", NaN}, {"Y", 0}, {"Z", 0}}}});
    EXPECT_FALSE(Call.bOk);
    EXPECT_NE(Call.Error.find("NewLocation: .X: expected a finite number, got nan"), std::string::npos)
        << Call.Error;
    EXPECT_EQ(Object->Location, FVector(0, 0, 0));
}

TEST_F(ValueLimitTest, IntegersBeyondTheirTypeAreOutOfRangeWithTheRange)
{
    // Text as a file holds it: integers beyond 64 bits and numbers with an exponent parse as doubles.
    struct FRow
    {
        const char* Property;
        const char* Text;
        const char* Expect; // empty: the value loads
    };
    const FRow Rows[] = {
        {"UInt8", "99999999999999999999999", "/p/UInt8: 1e+23 is out of range for this integer (0 to 255)"},
        {"UInt8", "256", "256 is out of range for this integer (0 to 255)"},
        {"UInt8", "-1", "-1 is out of range for this integer (0 to 255)"},
        {"UInt32", "-1.0", "-1 is out of range for this integer (0 to 4294967295)"},
        {"Int32", "3e9", "3000000000 is out of range for this integer (-2147483648 to 2147483647)"},
        {"Int32", "-2147483649", "-2147483649 is out of range for this integer (-2147483648 to 2147483647)"},
        {"Int16", "-1e5", "-100000 is out of range for this integer (-32768 to 32767)"},
        {"Int64", "-99999999999999999999999",
         "-1e+23 is out of range for this integer (-9223372036854775808 to 9223372036854775807)"},
        // A double rounds 2^63 - 1 and 2^64 - 1 up to the next power of two, which is beyond them.
        {"Int64", "9223372036854775808",
         "9223372036854775808 is out of range for this integer (-9223372036854775808 to "
         "9223372036854775807)"},
        {"Int64", "9.223372036854775807e18",
         "9223372036854775808 is out of range for this integer (-9223372036854775808 to "
         "9223372036854775807)"},
        {"UInt64", "18446744073709551616",
         "18446744073709551616 is out of range for this integer (0 to 18446744073709551615)"},
        {"UInt64", "-1", "-1 is out of range for this integer (0 to 18446744073709551615)"},
        {"Int8", "2.5", "/p/Int8: expected an integer"},
        {"Int8", "\"7\"", "/p/Int8: expected an integer"},
        {"Points", R"({"99999999999999999999999": {"X": 0, "Y": 0, "Z": 0}})",
         "out of range for this integer (-9223372036854775808 to 9223372036854775807)"},
        // Whole doubles inside the range, and the extremes, load.
        {"Int32", "-2.147483648e9", ""},
        {"UInt32", "4.294967295e9", ""},
        {"Int64", "-9.223372036854775808e18", ""},
        {"UInt64", "18446744073709551615", ""},
        {"UInt8", "-0.0", ""},
    };
    for (const FRow& Row : Rows)
    {
        ULimits* Loaded = NewObject<ULimits>(Package);
        std::string Error;
        const bool bLoaded = FObjectSerializer::LoadProperties(
            Loaded, json::parse("{\"" + std::string(Row.Property) + "\": " + Row.Text + "}"), "/p", Error);
        const std::string Expect = Row.Expect;
        EXPECT_EQ(bLoaded, Expect.empty()) << Row.Property << " = " << Row.Text << ": " << Error;
        EXPECT_NE(Error.find(Expect), std::string::npos)
            << Row.Property << " = " << Row.Text << ": " << Error;
    }
}
