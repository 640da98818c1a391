#include "core/JsonEscape.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr const char* Fffd = "\xEF\xBF\xBD";

struct FEscapeCase
{
    const char* Name;
    std::string Text;
    std::string Json;       // body with the Json set, invalid UTF-8 replaced
    std::string Script;     // body with the Script set, invalid UTF-8 replaced
    bool bValidUtf8 = true; // false: the Fail policy refuses it
};

std::string R(int Count)
{
    std::string Out;
    for (int I = 0; I < Count; ++I)
    {
        Out += Fffd;
    }
    return Out;
}

const FEscapeCase Cases[] = {
    {"plain ASCII", "hello world", "hello world", "hello world"},
    {"empty", "", "", ""},
    {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c", "a\\\"b\\\\c"},
    {"slash and apostrophe", "</script> it's", "</script> it's", "<\\/script> it\\u0027s"},
    {"named controls", "\b\f\n\r\t", "\\b\\f\\n\\r\\t", "\\b\\f\\n\\r\\t"},
    {"other controls", std::string("\0\x01\x1f", 3), "\\u0000\\u0001\\u001f", "\\u0000\\u0001\\u001f"},
    {"DEL stays raw", "\x7f", "\x7f", "\x7f"},
    {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"edges of the code space", "\xC2\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF",
     "\xC2\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF", "\xC2\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF"},
    {"line and paragraph separators",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9",
     "a\xE2\x80\xA8"
     "b\xE2\x80\xA9",
     "a\\u2028b\\u2029"},
    {"neighbours of the separators stay raw", "\xE2\x80\xA7\xE2\x80\xAA", "\xE2\x80\xA7\xE2\x80\xAA",
     "\xE2\x80\xA7\xE2\x80\xAA"},
    // Invalid UTF-8: each maximal invalid subpart becomes one U+FFFD.
    {"lone continuation byte", "a\x80z", "a" + R(1) + "z", "a" + R(1) + "z", false},
    {"two continuation bytes", "\xBF\x80", R(2), R(2), false},
    {"overlong two-byte slash", "\xC0\xAF", R(2), R(2), false},
    {"overlong three-byte", "\xE0\x80\xAF", R(3), R(3), false},
    {"overlong four-byte", "\xF0\x80\x80\xAF", R(4), R(4), false},
    {"surrogate encoded in UTF-8", "\xED\xA0\x80", R(3), R(3), false},
    {"surrogate pair encoded in UTF-8", "\xED\xA0\xBD\xED\xB8\x80", R(6), R(6), false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", R(4), R(4), false},
    {"bytes never in UTF-8", "\xF5\xFE\xFF", R(3), R(3), false},
    {"truncated three-byte at the end", "a\xE2\x82", "a" + R(1), "a" + R(1), false},
    {"truncated four-byte before ASCII", "\xF0\x9F\x98\"", R(1) + "\\\"", R(1) + "\\\"", false},
    {"truncated sequence then a valid one", "\xE2\x82\xC3\xA9", R(1) + "\xC3\xA9", R(1) + "\xC3\xA9", false},
    {"lead byte alone", "\xC3", R(1), R(1), false},
};
} // namespace

TEST(JsonEscape, BodiesFollowTheEscapeSetAndTheUtf8Policy)
{
    for (const FEscapeCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(JsonEscape::Body(Case.Text), Case.Json);
        EXPECT_EQ(JsonEscape::Body(Case.Text, EJsonEscapeSet::Script), Case.Script);
        EXPECT_EQ(JsonEscape::Quoted(Case.Text), "\"" + Case.Json + "\"");

        for (const EJsonEscapeSet Set : {EJsonEscapeSet::Json, EJsonEscapeSet::Script})
        {
            std::string Out = "kept";
            const bool bOk = JsonEscape::AppendQuoted(Out, Case.Text, {EInvalidUtf8::Fail, Set});
            EXPECT_EQ(bOk, Case.bValidUtf8);
            const std::string& Body = Set == EJsonEscapeSet::Json ? Case.Json : Case.Script;
            EXPECT_EQ(Out, bOk ? "kept\"" + Body + "\"" : "kept");
        }
    }
}

TEST(JsonEscape, AppendsAfterWhatIsThere)
{
    std::string Out = "x=";
    EXPECT_TRUE(JsonEscape::AppendQuoted(Out, "a\xFF"));
    EXPECT_TRUE(JsonEscape::AppendBody(Out, "'", {EInvalidUtf8::Replace, EJsonEscapeSet::Script}));
    EXPECT_EQ(Out, std::string("x=\"a") + Fffd + "\"\\u0027");
}

TEST(JsonEscape, LongTextKeepsItsRunsWhole)
{
    const std::string Chunk = "abc\xC3\xA9\"\n";
    std::string Text;
    std::string Expected;
    for (int I = 0; I < 10000; ++I)
    {
        Text += Chunk;
        Expected += "abc\xC3\xA9\\\"\\n";
    }
    EXPECT_EQ(JsonEscape::Body(Text), Expected);
}
