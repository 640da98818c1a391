// The pure text rules of the Studio window and the bridge.

#include "TarvixBridgeRules.h"
#include "TarvixStudioRules.h"

#include "core/Base64.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using namespace TarvixRules;

TEST(StudioPageUrl, EscapesInOrderAndPercentOnce)
{
    struct FCase
    {
        const char* Path;
        const char* Url;
    };
    const FCase Cases[] = {
        {"/work/Plugins/Tarvix/Resources/UI/index.html",
         "file:///work/Plugins/Tarvix/Resources/UI/index.html"},
        {"/my projects/a b/index.html", "file:///my%20projects/a%20b/index.html"},
        {"/p/50%/index.html", "file:///p/50%25/index.html"},
        {"/p/%20already/index.html", "file:///p/%2520already/index.html"},
        {"/p/#1/what?/index.html", "file:///p/%231/what%3F/index.html"},
        {"C:\\Projects\\My Game\\Plugins\\Tarvix\\Resources\\UI\\index.html",
         "file:///C:/Projects/My%20Game/Plugins/Tarvix/Resources/UI/index.html"},
        {"/it's/index.html", "file:///it's/index.html"},
        {"", "file:///"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(StudioPageUrl(Case.Path), Case.Url) << Case.Path;
    }
}

TEST(SourceFileName, KeepsTextAfterLastSlashOfEitherKind)
{
    EXPECT_EQ(SourceFileName("file:///work/Plugins/Tarvix/Resources/UI/index.html"), "index.html");
    EXPECT_EQ(SourceFileName("C:\\a\\b/app.js"), "app.js");
    EXPECT_EQ(SourceFileName("C:/a\\b\\app.js"), "app.js");
    EXPECT_EQ(SourceFileName("inline"), "inline");
    EXPECT_EQ(SourceFileName("dir/"), "");
    EXPECT_EQ(SourceFileName(""), "");
}

TEST(Literals, ActionDoublesBackslashesThenEscapesQuotes)
{
    EXPECT_EQ(QuotedStringLiteral("plain"), "plain");
    EXPECT_EQ(QuotedStringLiteral("it's"), "it\\'s");
    EXPECT_EQ(QuotedStringLiteral("a\\b"), "a\\\\b");
    // The backslash added for the quote is not doubled again: order matters.
    EXPECT_EQ(QuotedStringLiteral("\\'"), "\\\\\\'");
    EXPECT_EQ(QuotedStringLiteral("line\nbreak"), "line\nbreak");
    EXPECT_EQ(QuotedStringLiteral("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
}

TEST(Literals, PathsTurnBackslashesIntoSlashesThenEscapeQuotes)
{
    EXPECT_EQ(QuotedPathLiteral("C:\\Users\\O'Brien\\Saved\\Tarvix\\req_1.json"),
              "C:/Users/O\\'Brien/Saved/Tarvix/req_1.json");
    EXPECT_EQ(QuotedPathLiteral("/home/it's me/x"), "/home/it\\'s me/x");
}

TEST(Statements, DispatchAndAnswerUseTheirTemplates)
{
    EXPECT_EQ(DispatchStatement("a'b\\c", "/w/O'x/req_1.json", "C:\\w\\resp_1.json"),
              "import tarvix_ue; tarvix_ue._handle_bridge_file_call('a\\'b\\\\c', '/w/O\\'x/req_1.json', "
              "'C:/w/resp_1.json')");
    EXPECT_EQ(AnswerStatement("id'\\1\n", "eyJ9"),
              "window.__tarvixResponse && window.__tarvixResponse('id\\u0027\\\\1\\n', 'eyJ9');");
}

TEST(Statements, AnswerIdentifierIsOneSafeLiteralThatDecodesToItself)
{
    const std::string Head = "window.__tarvixResponse && window.__tarvixResponse('";
    const std::string Tail = "', 'eyJ9');";
    const std::string Ids[] = {
        "plain",
        "it's 'quoted'",
        "back\\slash\\",
        "cr\rlf\ncrlf\r\n",
        "line\u2028paragraph\u2029",
        std::string("tab\tnul\0bell\x07"
                    "esc\x1b"
                    "del\x7f",
                    21),
        "</script><script>alert(1)</script>",
        "\"double\" and \\'mixed\\'",
        "\u00e9\U0001F600",
    };
    for (const std::string& Id : Ids)
    {
        const std::string Statement = AnswerStatement(Id, "eyJ9");
        ASSERT_EQ(Statement.rfind(Head, 0), 0u) << Statement;
        ASSERT_GE(Statement.size(), Head.size() + Tail.size());
        ASSERT_EQ(Statement.substr(Statement.size() - Tail.size()), Tail) << Statement;
        const std::string Literal =
            Statement.substr(Head.size(), Statement.size() - Head.size() - Tail.size());
        // Nothing in the literal can end it or the line: no quote, no control character, no line separator.
        EXPECT_EQ(Literal.find('\''), std::string::npos) << Literal;
        const auto IsControl = [](char C) { return static_cast<unsigned char>(C) < 0x20; };
        EXPECT_TRUE(std::none_of(Literal.begin(), Literal.end(), IsControl)) << Literal;
        EXPECT_EQ(Literal.find("\xE2\x80\xA8"), std::string::npos) << Literal;
        EXPECT_EQ(Literal.find("\xE2\x80\xA9"), std::string::npos) << Literal;
        EXPECT_EQ(Literal.find("</"), std::string::npos) << Literal;
        // Its escapes are JSON's, which JavaScript reads the same way: the page gets the identifier back.
        const nlohmann::json Decoded = nlohmann::json::parse("\"" + Literal + "\"", nullptr, false);
        ASSERT_TRUE(Decoded.is_string()) << Literal;
        EXPECT_EQ(Decoded.get<std::string>(), Id);
    }
}

TEST(FileIdentifier, DropsDotPairsAndSeparators)
{
    struct FCase
    {
        const char* Id;
        const char* FileId;
    };
    const FCase Cases[] = {
        {"42", "42"},
        {"a..b", "ab"},
        {"...", "."},
        {"....", ""},
        {"../../etc/passwd", "__etc_passwd"},
        {"..\\..\\x", "__x"},
        {"/abs", "_abs"},
        {"a/b\\c", "a_b_c"},
        {"it's", "it's"},
        {"", ""},
        // Control characters would break the Python statement that names the files.
        {"cr\rlf\ntab\t\x7f", "cr_lf_tab__"},
        {"line\u2028sep", "line\u2028sep"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FileIdentifier(Case.Id), Case.FileId) << Case.Id;
    }
    EXPECT_EQ(FileIdentifier(std::string("nul\0", 4)), "nul_");
    EXPECT_EQ(RequestFileName(FileIdentifier("../x")), "req__x.json");
    EXPECT_EQ(ResponseFileName(FileIdentifier("../x")), "resp__x.json");
}

TEST(JoinPath, InsertsOneSlashOnlyWhenNeeded)
{
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(JoinPath("/a", "/b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "/b"), "/a//b");
    EXPECT_EQ(JoinPath("/a", ""), "/a");
}

TEST(WorkspacePath, StaysInsideTheWorkDirectory)
{
    const char* Saved = "/proj/Saved/";
    struct FCase
    {
        const char* Rel;
        const char* Path;
    };
    const FCase Cases[] = {
        {"notes.txt", "/proj/Saved/Tarvix/notes.txt"},
        {"sub\\dir\\notes.txt", "/proj/Saved/Tarvix/sub/dir/notes.txt"},
        {"sub/dir/notes.txt", "/proj/Saved/Tarvix/sub/dir/notes.txt"},
        {"../notes.txt", "/proj/Saved/Tarvix/notes.txt"},
        {"../../../../etc/passwd", "/proj/Saved/Tarvix/etc/passwd"},
        {"..\\..\\secret", "/proj/Saved/Tarvix/secret"},
        {"/etc/passwd", "/proj/Saved/Tarvix/etc/passwd"},
        {"./a/./b", "/proj/Saved/Tarvix/a/b"},
        {"a...b", "/proj/Saved/Tarvix/a.b"},
        {".../x", "/proj/Saved/Tarvix/x"},
        {"it's here #1?.txt", "/proj/Saved/Tarvix/it's here #1?.txt"},
        // Nothing left that names a file inside the folder: refused.
        {"", ""},
        {"..", ""},
        {"/", ""},
        {"./.", ""},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(WorkspacePath(Saved, Case.Rel), Case.Path) << Case.Rel;
    }
    EXPECT_EQ(WorkspacePath("/proj/Saved", "a"), "/proj/Saved/Tarvix/a");
}

TEST(WorkspacePath, InsideCheckIsBySegmentNotPrefix)
{
    EXPECT_TRUE(IsStrictlyInside("/proj/Saved/Tarvix", "/proj/Saved/Tarvix/a"));
    EXPECT_FALSE(IsStrictlyInside("/proj/Saved/Tarvix", "/proj/Saved/Tarvix"));
    EXPECT_FALSE(IsStrictlyInside("/proj/Saved/Tarvix", "/proj/Saved/TarvixOther/a"));
    EXPECT_FALSE(IsStrictlyInside("/proj/Saved/Tarvix", "/proj/Saved"));
}

TEST(NormalizeAbsolutePath, ResolvesDotsAndSlashes)
{
    EXPECT_EQ(NormalizeAbsolutePath("/a/./b//c/../d/"), "/a/b/d");
    EXPECT_EQ(NormalizeAbsolutePath("/../.."), "/");
    EXPECT_EQ(NormalizeAbsolutePath("\\a\\b"), "/a/b");
}

TEST(AnswerEncoding, StopsAtNulAndEncodesUtf8Bytes)
{
    EXPECT_EQ(Utf8UntilNul(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(Utf8UntilNul(std::string("\0x", 2)), "");
    EXPECT_EQ(Utf8UntilNul("{}"), "{}");

    const std::string Fallback = R"({"status":"error","message":"No response from Python bridge"})";
    EXPECT_EQ(FBase64::Encode(Utf8UntilNul(Fallback)),
              "eyJzdGF0dXMiOiJlcnJvciIsIm1lc3NhZ2UiOiJObyByZXNwb25zZSBmcm9tIFB5dGhvbiBicmlkZ2UifQ==");
    // "é" is two UTF-8 bytes: C3 A9.
    EXPECT_EQ(FBase64::Encode(Utf8UntilNul("\xC3\xA9")), "w6k=");
    EXPECT_EQ(FBase64::Encode(Utf8UntilNul(std::string("\xE2\x82\xAC\0junk", 8))), "4oKs");
    EXPECT_EQ(FBase64::Encode(Utf8UntilNul("")), "");
}
