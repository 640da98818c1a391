// The pure text rules of the Studio window and the bridge.

#include "TarvixBridgeRules.h"
#include "TarvixStudioRules.h"

#include "core/Base64.h"

#include <gtest/gtest.h>

using namespace TarvixRules;

TEST(StudioPageUrl, EscapesInOrderAndPercentOnce)
{
    struct FCase { const char* Path; const char* Url; };
    const FCase Cases[] = {
        {"/work/Plugins/Tarvix/Resources/UI/index.html", "file:///work/Plugins/Tarvix/Resources/UI/index.html"},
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

TEST(Literals, ActionAndIdentifierDoubleBackslashesThenEscapeQuotes)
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
    EXPECT_EQ(AnswerStatement("id'\\1", "eyJ9"),
              "window.__tarvixResponse && window.__tarvixResponse('id\\'\\\\1', 'eyJ9');");
}

TEST(FileIdentifier, DropsDotPairsAndSeparators)
{
    struct FCase { const char* Id; const char* FileId; };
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
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FileIdentifier(Case.Id), Case.FileId) << Case.Id;
    }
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
    struct FCase { const char* Rel; const char* Path; };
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
