#include "core/Base64.h"
#include "core/JsonSerializer.h"
#include "core/StringConv.h"

#include <gtest/gtest.h>

#include <limits>

TEST(JsonSerializerTest, PrettyFormIsExact)
{
    FJsonValue Root = FJsonValue::object();
    Root["status"] = "ok";
    Root["count"] = 3;
    Root["tenth"] = 0.1;
    Root["hundred"] = 100.0;
    Root["big"] = 1e20;
    Root["flag"] = true;
    Root["none"] = nullptr;
    Root["nested"] = {{"b", false}, {"a", FJsonValue::array({1, 2.5})}};
    Root["empty_object"] = FJsonValue::object();
    Root["empty_array"] = FJsonValue::array();
    Root["text"] = "q\"b\\n\nt\t\x01/\xC3\xA9";
    Root["count"] = 4; // setting again keeps the first position

    const std::string Expected = "{\r\n"
                                 "\t\"status\": \"ok\",\r\n"
                                 "\t\"count\": 4,\r\n"
                                 "\t\"tenth\": 0.10000000000000001,\r\n"
                                 "\t\"hundred\": 100,\r\n"
                                 "\t\"big\": 1e+20,\r\n"
                                 "\t\"flag\": true,\r\n"
                                 "\t\"none\": null,\r\n"
                                 "\t\"nested\": {\r\n"
                                 "\t\t\"b\": false,\r\n"
                                 "\t\t\"a\": [\r\n"
                                 "\t\t\t1,\r\n"
                                 "\t\t\t2.5\r\n"
                                 "\t\t]\r\n"
                                 "\t},\r\n"
                                 "\t\"empty_object\": {},\r\n"
                                 "\t\"empty_array\": [],\r\n"
                                 "\t\"text\": \"q\\\"b\\\\n\\nt\\t\\u0001/\xC3\xA9\"\r\n"
                                 "}";
    EXPECT_EQ(FJsonSerializer::Serialize(Root), Expected);
}

TEST(JsonSerializerTest, CondensedFormAndTopLevelValues)
{
    FJsonValue Root = {{"schema", 1}, {"v", FJsonValue::array({FJsonValue::array({-0.5, 1e-7, 3})})}};
    EXPECT_EQ(FJsonSerializer::Serialize(Root, EJsonPrintPolicy::Condensed),
              "{\"schema\":1,\"v\":[[-0.5,9.9999999999999995e-08,3]]}");
    EXPECT_EQ(FJsonSerializer::Serialize(FJsonValue::object()), "{}");
    EXPECT_EQ(FJsonSerializer::Serialize(FJsonValue::array()), "[]");
    EXPECT_EQ(FJsonSerializer::Serialize(FJsonValue::array({FJsonValue::object({{"a", 1}})})),
              "[\r\n\t{\r\n\t\t\"a\": 1\r\n\t}\r\n]");
    EXPECT_EQ(FJsonSerializer::FormatNumber(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(FJsonSerializer::FormatNumber(-std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonSerializerTest, TextThatIsNotUtf8IsReplacedSoTheOutputIsJson)
{
    // A lone continuation byte in a key, an overlong slash in a value: each invalid part becomes U+FFFD.
    const FJsonValue Root = {{"k\xFF", "a\xC0\xAF"
                                       "b"}};
    const std::string Text = FJsonSerializer::Serialize(Root, EJsonPrintPolicy::Condensed);
    EXPECT_EQ(Text, "{\"k\xEF\xBF\xBD\":\"a\xEF\xBF\xBD\xEF\xBF\xBD"
                    "b\"}");
    EXPECT_FALSE(nlohmann::json::parse(Text, nullptr, false).is_discarded());
}

TEST(Base64Test, EncodesBytesWithPadding)
{
    const std::pair<std::string, std::string> Cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {"\xC3\xA9t\xC3\xA9", "w6l0w6k="},                // "été": two bytes per accented letter
        {"{\"a\":\"\xE2\x82\xAC\"}", "eyJhIjoi4oKsIn0="}, // a three-byte euro sign
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [Bytes, Text] : Cases)
    {
        EXPECT_EQ(FBase64::Encode(Bytes), Text);
        std::string Decoded;
        EXPECT_TRUE(FBase64::Decode(Text, Decoded));
        EXPECT_EQ(Decoded, Bytes);
    }
    EXPECT_EQ(FBase64::Encode(std::string_view("\xFF\xFE"), EBase64Mode::UrlSafe), "__4");
}

TEST(Base64Test, RejectsMalformedText)
{
    std::string Decoded;
    for (const char* Bad : {"Zg=", "Z", "Zm9v!", "Zm 9v", "Z==="})
    {
        EXPECT_FALSE(FBase64::Decode(Bad, Decoded)) << Bad;
        EXPECT_TRUE(Decoded.empty());
    }
}

TEST(StringConvTest, Utf8OfATextStopsAtTheFirstNul)
{
    const std::string Answer("{\"ok\":\"\xC3\xA9\"}\0tail", 17);
    const FTCHARToUTF8 Utf8(Answer);
    EXPECT_EQ(Utf8.Length(), 11);
    EXPECT_EQ(
        FBase64::Encode(reinterpret_cast<const uint8_t*>(Utf8.Get()), static_cast<size_t>(Utf8.Length())),
        FBase64::Encode(std::string_view("{\"ok\":\"\xC3\xA9\"}")));
}

TEST(StringConvTest, Utf16RoundTripAndLoneSurrogates)
{
    const std::string Text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a, é, €, 😀
    const std::u16string Units = StringConv::Utf8ToUtf16(Text);
    EXPECT_EQ(Units, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(StringConv::Utf16ToUtf8(Units), Text);
    EXPECT_EQ(StringConv::Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(StringConv::Utf8ToUtf16("\xC3"), std::u16string{0xFFFD});
}
