// These tests start a real Chromium. They pump the game thread themselves, since every handler and every call
// into a bound object is delivered there.

#include "core/GameThread.h"
#include "web/SWebBrowser.h"

#include "object/ClassBuilder.h"
#include "object/GarbageCollection.h"
#include "web/WebBrowserModule.h"
#include "web/WebPageRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class UWebProbe : public UObject
{
  public:
    std::string Greet() { return "hello from " + GetName(); }
    int32_t Add(int32_t A, int32_t B)
    {
        ++Calls;
        bCalledOnGameThread = bCalledOnGameThread && IsInGameThread();
        return A + B;
    }
    static std::string Shout(const std::string& Text)
    {
        std::string Upper = Text;
        std::transform(Upper.begin(), Upper.end(), Upper.begin(),
                       [](unsigned char C) { return std::toupper(C); });
        return Upper;
    }
    static inline int Calls = 0;
    static inline bool bCalledOnGameThread = true;
};

struct FConsoleLine
{
    std::string Message;
    std::string Source;
    int32_t Line = 0;
    EWebBrowserConsoleLogSeverity Severity = EWebBrowserConsoleLogSeverity::Default;
};

std::string EscapePath(const fs::path& Path)
{
    std::string Escaped;
    for (const char C : Path.string())
    {
        switch (C)
        {
        case '%':
            Escaped += "%25";
            break;
        case ' ':
            Escaped += "%20";
            break;
        case '#':
            Escaped += "%23";
            break;
        case '?':
            Escaped += "%3F";
            break;
        default:
            Escaped += C;
        }
    }
    return Escaped;
}

// The URL the editor makes of a local path: "file:///" and the path with "%", " ", "#" and "?" escaped (on
// this system the path's own leading "/" follows, giving four slashes).
std::string FileUrl(const fs::path& Path)
{
    return "file:///" + EscapePath(Path);
}

// The same address as the browser reports it.
std::string BrowserUrl(const fs::path& Path)
{
    return "file://" + EscapePath(Path);
}

class SWebBrowserTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string Browser = FWebBrowserModule::GetBrowserPath();
        if (::access(Browser.c_str(), X_OK) != 0)
        {
            GTEST_SKIP() << "Chromium is not installed at " << Browser
                         << " (install the chromium package or set TARVIX_CHROMIUM).";
        }
        FGameThread::BindCurrentThread();
        const std::string Test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The folder's name holds the characters a URL must escape.
        Root = fs::temp_directory_path() / ("tarvix web 50% #1? " + std::to_string(::getpid()) + " " + Test);
        fs::remove_all(Root);
        fs::create_directories(Root / "UI");
        fs::create_directories(Root / "other");
        UClass::Register<UWebProbe>("UWebProbe", "/Script/WebTests")
            .Function("Greet", &UWebProbe::Greet)
            .Function("Add", &UWebProbe::Add, {Param("A"), Param("B")})
            .Function("Shout", &UWebProbe::Shout, {Param("Text")});
        UWebProbe::Calls = 0;
        UWebProbe::bCalledOnGameThread = true;
        Sink = FLog::AddSink(
            [this](const FLogCategory& Category, ELogVerbosity Verbosity, const std::string& Message)
            {
                if (Category.GetName() == "LogWebBrowser" && Verbosity <= ELogVerbosity::Warning)
                {
                    std::lock_guard Lock(LogMutex);
                    Warnings.push_back(Message);
                }
            });
    }

    void TearDown() override
    {
        View.reset();
        if (Sink >= 0)
        {
            FLog::RemoveSink(Sink);
        }
        if (!Root.empty())
        {
            CollectGarbage();
            UClass::Unregister("WebProbe");
            fs::remove_all(Root);
        }
    }

    void WriteFile(const fs::path& Relative, const std::string& Text)
    {
        std::ofstream(Root / Relative) << Text;
    }

    void Open(const std::string& Url)
    {
        SWebBrowser::FArguments Args;
        Args.InitialURL = Url;
        Args.ShowControls = false;
        Args.ShowAddressBar = false;
        Args.OnLoadCompleted = [this] { ++Loads; };
        Args.OnLoadError = [this] { ++LoadErrors; };
        Args.OnConsoleMessage = [this](const std::string& Message, const std::string& Source, int32_t Line,
                                       EWebBrowserConsoleLogSeverity Severity) {
            Console.push_back({Message, Source, Line, Severity});
        };
        View = SWebBrowser::Create(Args);
    }

    // Pumps the game thread until Done holds (or a generous time has passed, for slow machines).
    bool PumpUntil(const std::function<bool()>& Done)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Done())
        {
            if (std::chrono::steady_clock::now() > Deadline)
            {
                return false;
            }
            FGameThread::WaitForTasks(std::chrono::milliseconds(20));
            FGameThread::PumpTasks();
        }
        return true;
    }

    // Pumps a little longer, so that anything still on its way arrives.
    void Settle()
    {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < Until)
        {
            FGameThread::WaitForTasks(std::chrono::milliseconds(20));
            FGameThread::PumpTasks();
        }
    }

    std::optional<FConsoleLine> FindConsole(const std::string& Prefix) const
    {
        for (const FConsoleLine& Line : Console)
        {
            if (Line.Message.rfind(Prefix, 0) == 0)
            {
                return Line;
            }
        }
        return std::nullopt;
    }

    // Runs Script in the page and waits for the console line it writes that starts with Prefix.
    std::string Ask(const std::string& Script, const std::string& Prefix)
    {
        Console.clear();
        View->ExecuteJavascript(Script);
        EXPECT_TRUE(PumpUntil([&] { return FindConsole(Prefix).has_value(); })) << Script;
        const std::optional<FConsoleLine> Line = FindConsole(Prefix);
        return Line ? Line->Message.substr(Prefix.size()) : std::string();
    }

    bool HasWarning(const std::string& Text)
    {
        std::lock_guard Lock(LogMutex);
        return std::find(Warnings.begin(), Warnings.end(), Text) != Warnings.end();
    }

    fs::path Root;
    std::shared_ptr<SWebBrowser> View;
    int Loads = 0;
    int LoadErrors = 0;
    std::vector<FConsoleLine> Console;
    int Sink = -1;
    std::mutex LogMutex;
    std::vector<std::string> Warnings;
};

const char* const IndexPage = R"(<!doctype html>
<html><head><title>Index</title></head><body>
<script>
console.log("ready", 1 + 1);
console.warn("careful");
setTimeout(function () { throw new Error("boom"); }, 0);
</script>
</body></html>
)";
} // namespace

TEST_F(SWebBrowserTest, LoadsThePageAndReportsItsConsoleOutput)
{
    WriteFile("UI/index.html", IndexPage);
    const std::string Url = FileUrl(Root / "UI/index.html");
    Open(Url);
    ASSERT_TRUE(PumpUntil([&] { return Loads == 1 && FindConsole("Uncaught"); }));
    EXPECT_EQ(LoadErrors, 0);
    EXPECT_TRUE(View->IsLoaded());
    EXPECT_EQ(View->GetUrl(), BrowserUrl(Root / "UI/index.html"));

    const struct
    {
        const char* Message;
        int32_t Line;
        EWebBrowserConsoleLogSeverity Severity;
    } Expected[] = {
        {"ready 2", 4, EWebBrowserConsoleLogSeverity::Info},
        {"careful", 5, EWebBrowserConsoleLogSeverity::Warning},
        {"Uncaught Error: boom", 6, EWebBrowserConsoleLogSeverity::Error},
    };
    for (const auto& Case : Expected)
    {
        const std::optional<FConsoleLine> Line = FindConsole(Case.Message);
        ASSERT_TRUE(Line) << Case.Message;
        EXPECT_EQ(Line->Message, Case.Message);
        EXPECT_EQ(Line->Source, BrowserUrl(Root / "UI/index.html")) << Case.Message;
        EXPECT_EQ(Line->Line, Case.Line) << Case.Message;
        EXPECT_EQ(Line->Severity, Case.Severity) << Case.Message;
    }

    // Scripts from the host run in the page; their errors reach the console handler.
    EXPECT_EQ(Ask("console.log('title=' + document.title)", "title="), "Index");
    Ask("throw new Error('bad script')", "Uncaught");
    EXPECT_EQ(FindConsole("Uncaught")->Message, "Uncaught Error: bad script");
    EXPECT_EQ(FindConsole("Uncaught")->Severity, EWebBrowserConsoleLogSeverity::Error);
}

TEST_F(SWebBrowserTest, PagesThatCannotLoadReportALoadError)
{
    WriteFile("UI/index.html", IndexPage);
    const std::string Cases[] = {
        FileUrl(Root / "UI/missing.html"),
        "file:///", // a folder: the browser would list it
    };
    for (const std::string& Bad : Cases)
    {
        SCOPED_TRACE(Bad);
        Loads = 0;
        LoadErrors = 0;
        Open(Bad);
        ASSERT_TRUE(PumpUntil([&] { return LoadErrors > 0; }));
        Settle();
        EXPECT_EQ(LoadErrors, 1);
        EXPECT_EQ(Loads, 0);
        EXPECT_FALSE(View->IsLoaded());
        // The address that failed, as given or as the browser spells it.
        EXPECT_EQ(WebPageRules::FileUrlPath(View->GetUrl()), WebPageRules::FileUrlPath(Bad))
            << View->GetUrl();

        // The view recovers with a page that exists.
        View->LoadURL(FileUrl(Root / "UI/index.html"));
        ASSERT_TRUE(PumpUntil([&] { return Loads == 1; }));
        EXPECT_TRUE(View->IsLoaded());
        EXPECT_EQ(LoadErrors, 1);
    }
}

TEST_F(SWebBrowserTest, BoundObjectAnswersByBothNamesWithPromises)
{
    WriteFile("UI/index.html", IndexPage);
    Open(FileUrl(Root / "UI/index.html"));
    UWebProbe* Probe = NewObject<UWebProbe>(nullptr, "Probe");
    View->BindUObject("probe", Probe, true);
    ASSERT_TRUE(PumpUntil([&] { return Loads == 1; }));

    EXPECT_EQ(Ask("Promise.all([ue.probe.Greet(), ue.probe.greet(), ue.probe.Add(2, 3), ue.probe.add(40, 2),"
                  " ue.probe.Shout('hi'), ue.probe.shout('ho')])"
                  ".then(r => console.log('RESULT ' + JSON.stringify(r)), e => console.log('RESULT failed ' "
                  "+ e.message))",
                  "RESULT "),
              R"(["hello from Probe","hello from Probe",5,42,"HI","HO"])");
    EXPECT_EQ(UWebProbe::Calls, 2);
    EXPECT_TRUE(UWebProbe::bCalledOnGameThread);

    // Unknown functions are not offered; bad arguments and a collected object reject with a message.
    EXPECT_EQ(Ask("console.log('TYPE ' + typeof ue.probe.Missing + ' ' + typeof ue.probe.then)", "TYPE "),
              "undefined undefined");
    EXPECT_NE(
        Ask("ue.probe.Add('x').then(v => console.log('ERR none ' + v), e => console.log('ERR ' + e.message))",
            "ERR "),
        "");
    EXPECT_EQ(FindConsole("ERR ")->Message.rfind("ERR none", 0), std::string::npos);
    CollectGarbage();
    EXPECT_EQ(Ask("ue.probe.greet().then(v => console.log('GONE none ' + v), e => console.log('GONE ' + "
                  "e.message))",
                  "GONE "),
              "The object bound as window.ue.probe no longer exists");
}

TEST_F(SWebBrowserTest, DocumentsOutsideTheFolderGetNoBindingAndTheirCallsAreRefused)
{
    WriteFile("UI/index.html", R"(<!doctype html><html><body>
<script>console.log("MAIN " + typeof window.ue + " " + typeof (window.ue && window.ue.probe));</script>
<iframe src="../other/frame.html"></iframe>
</body></html>
)");
    const char* const Intruder = R"(<!doctype html><html><body><script>
console.log("%s " + typeof window.ue);
window.__tarvixHostCall(JSON.stringify({id: 1, object: "probe", function: "Add", args: [1, 2]}));
</script></body></html>
)";
    char Frame[512];
    std::snprintf(Frame, sizeof(Frame), Intruder, "FRAME");
    WriteFile("other/frame.html", Frame);
    char Page[512];
    std::snprintf(Page, sizeof(Page), Intruder, "PAGE");
    WriteFile("other/page.html", Page);

    Open(FileUrl(Root / "UI/index.html"));
    View->BindUObject("probe", NewObject<UWebProbe>(nullptr, "Probe"), true);
    ASSERT_TRUE(PumpUntil([&] { return Loads == 1 && FindConsole("FRAME ") && FindConsole("MAIN "); }));
    EXPECT_EQ(FindConsole("MAIN ")->Message, "MAIN object object");
    EXPECT_EQ(FindConsole("FRAME ")->Message, "FRAME undefined");
    const std::string FrameRefusal =
        "Refused call to probe.Add from " + BrowserUrl(Root / "other/frame.html");
    ASSERT_TRUE(PumpUntil([&] { return HasWarning(FrameRefusal); }));

    // A whole document from elsewhere, reached by navigating away from the folder.
    View->LoadURL(FileUrl(Root / "other/page.html"));
    ASSERT_TRUE(PumpUntil([&] { return Loads == 2 && FindConsole("PAGE "); }));
    EXPECT_EQ(FindConsole("PAGE ")->Message, "PAGE undefined");
    ASSERT_TRUE(PumpUntil(
        [&]
        { return HasWarning("Refused call to probe.Add from " + BrowserUrl(Root / "other/page.html")); }));
    Settle();
    EXPECT_EQ(UWebProbe::Calls, 0);
}

TEST_F(SWebBrowserTest, PermanentBindingsSurviveReloadsAndNavigationWithinTheFolder)
{
    WriteFile("UI/index.html", IndexPage);
    WriteFile("UI/second.html", "<!doctype html><title>Second</title><p>second</p>");
    Open(FileUrl(Root / "UI/index.html"));
    View->BindUObject("probe", NewObject<UWebProbe>(nullptr, "Probe"), true);
    View->BindObject("once", {{"Ping", [](const nlohmann::json&) { return FInvokeResult::Ok("pong"); }}},
                     false);
    ASSERT_TRUE(PumpUntil([&] { return Loads == 1; }));
    const std::string Probe =
        "console.log('HAS ' + typeof ue.probe + ' ' + typeof ue.once + ' ' + typeof ue.late)";
    EXPECT_EQ(Ask(Probe, "HAS "), "object object undefined");
    EXPECT_EQ(Ask("ue.once.ping().then(v => console.log('PING ' + v))", "PING "), "pong");

    // A permanent binding made after the load reaches the current document at once.
    View->BindObject("late", {{"Ping", [](const nlohmann::json&) { return FInvokeResult::Ok(1); }}}, true);
    EXPECT_EQ(Ask(Probe, "HAS "), "object object object");

    View->Reload();
    ASSERT_TRUE(PumpUntil([&] { return Loads == 2; }));
    EXPECT_EQ(Ask(Probe, "HAS "), "object undefined object");

    View->LoadURL(FileUrl(Root / "UI/second.html"));
    ASSERT_TRUE(PumpUntil([&] { return Loads == 3; }));
    EXPECT_EQ(Ask("ue.probe.add(20, 22).then(v => console.log('SUM ' + v))", "SUM "), "42");

    // Unbinding removes it from the current document and from the next ones.
    View->UnbindUObject("probe", nullptr);
    EXPECT_EQ(Ask(Probe, "HAS "), "undefined undefined object");
    View->Reload();
    ASSERT_TRUE(PumpUntil([&] { return Loads == 4; }));
    EXPECT_EQ(Ask(Probe, "HAS "), "undefined undefined object");
    EXPECT_EQ(LoadErrors, 0);
}
