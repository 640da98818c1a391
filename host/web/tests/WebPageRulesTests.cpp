#include "web/WebPageRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace WebPageRules;
using FJson = nlohmann::json;

TEST(WebPageRules, FileUrlPathDecodesAndNormalises)
{
    struct FCase
    {
        const char* Url;
        std::optional<std::string> Path;
    };
    const FCase Cases[] = {
        {"file:///work/UI/index.html", "/work/UI/index.html"},
        {"FILE:///work/UI/index.html", "/work/UI/index.html"},
        {"file:////work/UI/index.html", "/work/UI/index.html"}, // "file:///" followed by an absolute path
        {"file://localhost/work/a.html", "/work/a.html"},
        {"file:///a%20b/50%25%20%231%3F/x.html", "/a b/50% #1?/x.html"},
        {"file:///a/UI/index.html?x=1#top", "/a/UI/index.html"},
        {"file:///a/UI/../other/x.html", "/a/other/x.html"},
        {"file:///a/UI/%2e%2e/other/x.html", "/a/other/x.html"},
        {"file:///a//UI/./x.html", "/a/UI/x.html"},
        {"file:///../../etc/passwd", "/etc/passwd"},
        {"file:///", "/"},
        {"file:///a/b/", "/a/b/"},
        {"file:///a/%zz.html", "/a/%zz.html"},
        {"file://server/share/x.html", std::nullopt},
        {"file:///a/%00.html", std::nullopt},
        {"http://example.com/a.html", std::nullopt},
        {"chrome-error://chromewebdata/", std::nullopt},
        {"about:blank", std::nullopt},
        {"", std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FileUrlPath(Case.Url), Case.Path) << Case.Url;
    }
}

TEST(WebPageRules, DocumentsInTheFolderOfTheInitialPage)
{
    const std::string Folder =
        FolderOfFileUrl("file:////p/Plugins/50%25%20%231%3F/Tarvix/Resources/UI/index.html");
    EXPECT_EQ(Folder, "/p/Plugins/50% #1?/Tarvix/Resources/UI/");

    struct FCase
    {
        const char* Url;
        bool bInside;
    };
    const FCase Cases[] = {
        {"file:///p/Plugins/50%25%20%231%3F/Tarvix/Resources/UI/index.html", true},
        {"file:///p/Plugins/50%25%20%231%3F/Tarvix/Resources/UI/index.html#/tab", true},
        {"file:///p/Plugins/50%25%20%231%3F/Tarvix/Resources/UI/sub/page.html", true},
        // A sibling whose name starts like the folder is not inside it.
        {"file:///p/Plugins/50%25%20%231%3F/Tarvix/Resources/UI2/index.html", false},
        {"file:///p/Plugins/50%25%20%231%3F/Tarvix/Resources/UI/../evil.html", false},
        {"file:///p/Plugins/50%25%20%231%3F/Tarvix/Resources/index.html", false},
        {"file:///p/Plugins/50%25%20%231%3F/Tarvix/Resources/ui/index.html", false},
        {"file:///p/Plugins/50%2525%20%231%3F/Tarvix/Resources/UI/index.html", false},
        {"file://evil/p/Plugins/50%25%20%231%3F/Tarvix/Resources/UI/index.html", false},
        {"about:blank", false},
        {"about:srcdoc", false},
        {"chrome-error://chromewebdata/", false},
        {"", false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(IsDocumentInFolder(Case.Url, Folder), Case.bInside) << Case.Url;
    }
    EXPECT_FALSE(IsDocumentInFolder("file:///anything.html", ""));
    EXPECT_EQ(FolderOfFileUrl("http://example.com/UI/index.html"), "");
    EXPECT_EQ(FolderOfFileUrl(""), "");
}

TEST(WebPageRules, FolderUrlsAreNoPages)
{
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "tarvix-web-rules-folder";
    std::filesystem::create_directories(Dir);
    std::ofstream(Dir / "page.html") << "<p>x</p>";
    EXPECT_TRUE(NamesLocalFolder("file:///"));
    EXPECT_TRUE(NamesLocalFolder("file:///tmp/"));
    EXPECT_TRUE(NamesLocalFolder("file://" + Dir.string()));
    EXPECT_FALSE(NamesLocalFolder("file://" + (Dir / "page.html").string()));
    EXPECT_FALSE(NamesLocalFolder("file:///no/such/page.html"));
    EXPECT_FALSE(NamesLocalFolder("about:blank"));
    std::filesystem::remove_all(Dir);
}

TEST(WebPageRules, ConsoleSeverities)
{
    EXPECT_EQ(SeverityOfConsoleCall("log"), EWebBrowserConsoleLogSeverity::Info);
    EXPECT_EQ(SeverityOfConsoleCall("info"), EWebBrowserConsoleLogSeverity::Info);
    EXPECT_EQ(SeverityOfConsoleCall("debug"), EWebBrowserConsoleLogSeverity::Debug);
    EXPECT_EQ(SeverityOfConsoleCall("warning"), EWebBrowserConsoleLogSeverity::Warning);
    EXPECT_EQ(SeverityOfConsoleCall("error"), EWebBrowserConsoleLogSeverity::Error);
    EXPECT_EQ(SeverityOfConsoleCall("assert"), EWebBrowserConsoleLogSeverity::Error);
    EXPECT_EQ(SeverityOfConsoleCall("somethingNew"), EWebBrowserConsoleLogSeverity::Default);
    EXPECT_EQ(SeverityOfLogEntry("verbose"), EWebBrowserConsoleLogSeverity::Verbose);
    EXPECT_EQ(SeverityOfLogEntry("info"), EWebBrowserConsoleLogSeverity::Info);
    EXPECT_EQ(SeverityOfLogEntry("warning"), EWebBrowserConsoleLogSeverity::Warning);
    EXPECT_EQ(SeverityOfLogEntry("error"), EWebBrowserConsoleLogSeverity::Error);
}

TEST(WebPageRules, ConsoleTextFromRemoteObjects)
{
    const FJson Hello = {{"type", "string"}, {"value", "hello"}};
    const FJson Number = {{"type", "number"}, {"value", 42.5}, {"description", "42.5"}};
    const FJson Object = {{"type", "object"}, {"className", "Object"}, {"description", "Object"}};
    const FJson Null = {{"type", "object"}, {"subtype", "null"}, {"value", nullptr}};
    const FJson Undefined = {{"type", "undefined"}};
    const FJson Infinite = {
        {"type", "number"}, {"unserializableValue", "Infinity"}, {"description", "Infinity"}};
    const FJson Format = {{"type", "string"}, {"value", "%s has %d items (%f) %c%% %o %x"}};
    const FJson Styled = {{"type", "string"}, {"value", "color: red"}};

    EXPECT_EQ(FormatConsoleArguments(FJson::array({Hello, Number, Object, Null, Undefined, Infinite})),
              "hello 42.5 Object null undefined Infinity");
    EXPECT_EQ(FormatConsoleArguments(FJson::array({Format, Hello, Number, Number, Styled, Object, Hello})),
              "hello has 42 items (42.5) % Object %x hello");
    EXPECT_EQ(FormatConsoleArguments(FJson::array({Number, Hello})), "42.5 hello");
    EXPECT_EQ(FormatConsoleArguments(FJson::array()), "");
}

TEST(WebPageRules, ExceptionText)
{
    const FJson Thrown = {
        {"text", "Uncaught"},
        {"exception", {{"type", "object"}, {"description", "Error: boom\n    at file:///a.html:3:9"}}}};
    EXPECT_EQ(FormatException(Thrown), "Uncaught Error: boom");
    const FJson ThrownString = {{"text", "Uncaught"},
                                {"exception", {{"type", "string"}, {"value", "plain"}}}};
    EXPECT_EQ(FormatException(ThrownString), "Uncaught plain");
    EXPECT_EQ(FormatException(FJson{{"text", "Uncaught SyntaxError: Unexpected token"}}),
              "Uncaught SyntaxError: Unexpected token");
}

TEST(WebPageRules, BoundCallsAreParsedStrictly)
{
    const auto Call =
        ParseBoundCall(R"({"id":7,"object":"tarvix","function":"CallAction","args":["a",{"b":1}]})");
    ASSERT_TRUE(Call);
    EXPECT_EQ(Call->Id, 7);
    EXPECT_EQ(Call->Object, "tarvix");
    EXPECT_EQ(Call->Function, "CallAction");
    EXPECT_EQ(Call->Args, FJson::parse(R"(["a",{"b":1}])"));

    const auto NoArgs = ParseBoundCall(R"({"id":1,"object":"o","function":"f"})");
    ASSERT_TRUE(NoArgs);
    EXPECT_EQ(NoArgs->Args, FJson::array());

    for (const char* Bad : {"", "not json", "[]", R"({"object":"o","function":"f"})",
                            R"({"id":"1","object":"o","function":"f"})",
                            R"({"id":1,"object":2,"function":"f"})", R"({"id":1,"object":"o"})"})
    {
        EXPECT_FALSE(ParseBoundCall(Bad)) << Bad;
    }
}

TEST(WebPageRules, FunctionsAreFoundByExactNameFirstThenIgnoringCase)
{
    const std::vector<FWebBoundFunction> Functions = {
        {"GetWorkDir", {}}, {"getworkdir2", {}}, {"Run", {}}, {"RUN", {}}};
    EXPECT_EQ(FindBoundFunction(Functions, "GetWorkDir"), &Functions[0]);
    EXPECT_EQ(FindBoundFunction(Functions, "getworkdir"), &Functions[0]);
    EXPECT_EQ(FindBoundFunction(Functions, "RUN"), &Functions[3]);
    EXPECT_EQ(FindBoundFunction(Functions, "run"), &Functions[2]);
    EXPECT_EQ(FindBoundFunction(Functions, "GetWork"), nullptr);
    EXPECT_EQ(FindBoundFunction(Functions, ""), nullptr);
}

TEST(WebPageRules, ScriptsEmbedTextAsJson)
{
    const std::string Runtime = RuntimeScript("__chan", "/a'b\"c/UI/");
    EXPECT_NE(Runtime.find(R"(var channelName = "__chan";)"), std::string::npos);
    EXPECT_NE(Runtime.find(R"(var folder = "/a'b\"c/UI/";)"), std::string::npos);
    EXPECT_EQ(Runtime.find('@'), std::string::npos);

    EXPECT_EQ(
        DefineObjectScript("tarvix", {"CallAction", "RunPython"}),
        R"(window.__tarvixUeRuntime && window.__tarvixUeRuntime.define("tarvix", ["CallAction","RunPython"]);)");
    EXPECT_EQ(
        SettleScript(3, true, FJson{{"a", "</script>\u2028"}}),
        "window.__tarvixUeRuntime && window.__tarvixUeRuntime.settle(3, true, {\"a\":\"</script>\u2028\"});");
    EXPECT_EQ(SettleScript(4, false, "it's \"bad\""),
              R"(window.__tarvixUeRuntime && window.__tarvixUeRuntime.settle(4, false, "it's \"bad\"");)");
    // Text that is not UTF-8 is replaced rather than thrown on.
    EXPECT_NE(SettleScript(5, true, std::string("\xff\xfe")).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(WebPageRules, BrowserCommandLine)
{
    FBrowserLaunch Launch;
    Launch.ProfileDir = "/tmp/profile dir";
    Launch.bRunningAsRoot = true;
    Launch.ExtraFlags = {"--lang=en-US"};
    std::vector<std::string> Args = BrowserArguments(Launch);
    const auto Has = [&Args](const std::string& Flag)
    { return std::find(Args.begin(), Args.end(), Flag) != Args.end(); };
    EXPECT_TRUE(Has("--remote-debugging-pipe"));
    EXPECT_TRUE(Has("--enable-unsafe-swiftshader")); // WebGL without a GPU, for the Studio's 3D view
    EXPECT_TRUE(Has("--user-data-dir=/tmp/profile dir"));
    EXPECT_TRUE(Has("--headless=new"));
    EXPECT_TRUE(Has("--no-sandbox"));
    EXPECT_TRUE(Has("--lang=en-US"));
    EXPECT_FALSE(Has("--allow-file-access-from-files"));
    EXPECT_EQ(Args.back(), "about:blank");
    EXPECT_TRUE(std::none_of(Args.begin(), Args.end(),
                             [](const std::string& Arg)
                             { return Arg.rfind("--remote-debugging-port", 0) == 0; }));

    Launch.bHeadless = false;
    Launch.bRunningAsRoot = false;
    Launch.bAppWindow = true;
    Args = BrowserArguments(Launch);
    EXPECT_FALSE(Has("--headless=new"));
    EXPECT_FALSE(Has("--no-sandbox"));
    // The browser refuses about:blank as an app and would open a tabbed window on its New Tab page.
    EXPECT_EQ(Args.back(), "--app=" + StartPageUrl(Launch));
    EXPECT_EQ(StartPageUrl(Launch), "data:text/html,");
    Launch.bAppWindow = false;
    EXPECT_EQ(BrowserArguments(Launch).back(), "about:blank");
}

TEST(WebPageRules, TheStartPageIsTheOneShowingTheStartAddress)
{
    const FJson WindowedTargets = FJson::parse(R"([
        {"targetId": "UI", "type": "browser_ui", "url": "chrome://omnibox-popup.top-chrome/"},
        {"targetId": "NTP", "type": "page", "url": "chrome://newtab/"},
        {"targetId": "APP", "type": "page", "url": "data:text/html,"},
        {"targetId": "WORKER", "type": "service_worker", "url": "data:text/html,"}])");
    const struct
    {
        FJson Targets;
        std::string StartUrl;
        std::string Expected;
    } Cases[] = {
        {WindowedTargets, "data:text/html,", "APP"},
        {WindowedTargets, "about:blank", "NTP"}, // no page shows it: the first page
        {FJson::parse(R"([{"targetId": "UI", "type": "browser_ui", "url": "about:blank"}])"), "about:blank",
         ""},
        {FJson::parse(R"([{"type": "page", "url": "about:blank"}, {"targetId": 7, "type": "page"}])"),
         "about:blank", ""},
        {FJson::array(), "about:blank", ""},
        {FJson::object(), "about:blank", ""},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ChooseStartPage(Case.Targets, Case.StartUrl), Case.Expected) << Case.Targets.dump();
    }
}

TEST(WebPageRules, JsonTextMatchesTheLibraryAndSurvivesBadUtf8)
{
    const FJson Samples[] = {
        FJson::parse(R"({"b":[1,-2.5,1e300,true,false,null],"a":{"nested":"x"},"empty":{},"list":[]})"),
        FJson("quote \" backslash \\ slash / tab \t newline \n return \r bell \x07 del \x7f"),
        FJson("é ü 日本 😀 \u2028 </script>"),
        FJson(std::string("nul \0 inside", 12)),
        FJson(""),
        FJson(42),
    };
    for (const FJson& Sample : Samples)
    {
        EXPECT_EQ(JsonText(Sample), Sample.dump()) << Sample.dump();
    }
    // Invalid sequences (a lone continuation byte, a truncated sequence, an overlong form, a surrogate) are
    // replaced.
    for (const std::string Bad : {std::string("a\x80"
                                              "b"),
                                  std::string("a\xE6\x97"), std::string("\xC0\xAF"),
                                  std::string("\xED\xA0\x80"), std::string("x\xF4\x90\x80\x80")})
    {
        const std::string Text = JsonText(Bad);
        const FJson Back = FJson::parse(Text, nullptr, false);
        ASSERT_FALSE(Back.is_discarded()) << Text;
        EXPECT_NE(Back.get<std::string>().find("\xEF\xBF\xBD"), std::string::npos) << Text;
    }
}
