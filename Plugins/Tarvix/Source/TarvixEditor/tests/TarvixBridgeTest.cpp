// The bridge's action dispatch and workspace services, with the embedded Python running a stand-in
// Python layer (tests/python/tarvix_ue.py) and a web view that records the scripts it runs.

#include "TarvixBridge.h"

#include "TarvixTestEnvironment.h"
#include "object/Class.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"

#include "core/FileHelper.h"
#include "core/ModuleManager.h"
#include "editor/DesktopPlatform.h"
#include "python/PythonScriptPlugin.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using TarvixTest::FAnswer;

namespace
{
IPythonScriptPlugin* Python()
{
    return FModuleManager::GetModulePtr<IPythonScriptPlugin>("PythonScriptPlugin");
}

// Python runs once per process: start it for the whole test program.
class FPythonEnvironment : public testing::Environment
{
  public:
    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        RegisterEditorModules();
        RegisterPythonScriptPluginModule();
        IPythonScriptPlugin* Plugin =
            dynamic_cast<IPythonScriptPlugin*>(FModuleManager::Get().LoadModule("PythonScriptPlugin"));
        ASSERT_TRUE(Plugin && Plugin->IsPythonAvailable());
        Plugin->AddSysPath(TARVIX_TEST_PYTHON_DIR);
    }
    void TearDown() override { FModuleManager::Get().ShutdownAll(); }
};

const auto* const GPythonEnvironment = testing::AddGlobalTestEnvironment(new FPythonEnvironment);

int PythonCalls()
{
    FPythonCommandEx Count;
    Count.Command = "len(__import__('tarvix_ue').calls)";
    Count.ExecutionMode = EPythonCommandExecutionMode::EvaluateStatement;
    EXPECT_TRUE(Python()->ExecPythonCommandEx(Count)) << Count.CommandResult;
    return std::atoi(Count.CommandResult.c_str());
}

struct FBridgeTest : testing::Test
{
    std::string Project;
    UTarvixBridge* Bridge = nullptr;
    TarvixTest::FRecordingWebView Page;

    void SetUp() override
    {
        Project = TarvixTest::MakeProject("bridge");
        Bridge = NewObject<UTarvixBridge>(GetTransientPackage());
        Bridge->AddToRoot();
        Page = TarvixTest::MakeRecordingWebView();
        Bridge->SetWebView(Page.View);
    }
    void TearDown() override
    {
        Bridge->RemoveFromRoot();
        CollectGarbage();
        TarvixTest::RemoveProject(Project);
    }

    std::vector<FAnswer> Answers() const
    {
        std::vector<FAnswer> Parsed;
        for (const std::string& Script : *Page.Scripts)
        {
            const auto Answer = TarvixTest::ParseAnswer(Script);
            EXPECT_TRUE(Answer) << Script.substr(0, 200);
            if (Answer)
            {
                Parsed.push_back(*Answer);
            }
        }
        return Parsed;
    }

    // The single answer, parsed as JSON.
    nlohmann::json OnlyAnswerJson() const
    {
        const auto All = Answers();
        EXPECT_EQ(All.size(), 1u);
        return All.empty() ? nlohmann::json() : nlohmann::json::parse(All[0].Text, nullptr, false);
    }

    std::string WorkDir() const { return Bridge->GetWorkDir(); }
};

const std::string Fallback = R"({"status":"error","message":"No response from Python bridge"})";
} // namespace

TEST_F(FBridgeTest, ActionReachesPythonThroughFilesAndTheAnswerComesBackDecoded)
{
    Bridge->CallAction("echo", R"({"n": 1})", "42");
    const nlohmann::json Answer = OnlyAnswerJson();
    EXPECT_EQ(Answers()[0].RequestId, "42");
    EXPECT_EQ(Answer["action"], "echo");
    EXPECT_EQ(Answer["params"], R"({"n": 1})");
    // The paths are absolute, inside the work directory whose path has spaces and an apostrophe.
    EXPECT_EQ(Answer["request_path"], WorkDir() + "/req_42.json");
    EXPECT_EQ(Answer["response_path"], WorkDir() + "/resp_42.json");
    EXPECT_NE(WorkDir().find("it's a project"), std::string::npos);
    // Non-ASCII text travels as its UTF-8 bytes.
    EXPECT_EQ(Answer["text"], "\u00e9\u20ac\U0001F600");
    EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
}

TEST_F(FBridgeTest, ActionTextReachesTheHandlerExactly)
{
    for (const std::string Action : {"it's", "back\\slash", "\\'", "both ' \\ '' \\\\", "\u00e9t\u00e9"})
    {
        Page.Scripts->clear();
        Bridge->CallAction(Action, "", "id");
        EXPECT_EQ(OnlyAnswerJson()["action"], Action);
    }
}

TEST_F(FBridgeTest, ActionWithLineBreakRunsNoHandlerAndGetsTheFallback)
{
    const int Before = PythonCalls();
    Bridge->CallAction("echo\n", "{}", "7");
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].Text, Fallback);
    EXPECT_EQ(PythonCalls(), Before);
    EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
}

TEST_F(FBridgeTest, EmptyParamsGiveAnEmptyRequestFile)
{
    Bridge->CallAction("size", "", "e");
    EXPECT_EQ(OnlyAnswerJson()["request_size"], 0);
}

TEST_F(FBridgeTest, HandlerThatFailsOrWritesNothingGivesTheFallback)
{
    for (const char* Action : {"silent", "raise"})
    {
        Page.Scripts->clear();
        Bridge->CallAction(Action, "{}", Action);
        ASSERT_EQ(Answers().size(), 1u) << Action;
        EXPECT_EQ(Answers()[0].Text, Fallback) << Action;
        EXPECT_TRUE(TarvixTest::WorkDirFiles().empty()) << Action;
    }
}

TEST_F(FBridgeTest, AnswerTextIsPassedAsReadUpToTheFirstNul)
{
    Bridge->CallAction("empty", "{}", "a");
    Bridge->CallAction("nul", "{}", "b");
    Bridge->CallAction("utf16", "{}", "c");
    const auto All = Answers();
    ASSERT_EQ(All.size(), 3u);
    EXPECT_EQ(All[0].Text, "");
    EXPECT_EQ((*Page.Scripts)[0], "window.__tarvixResponse && window.__tarvixResponse('a', '');");
    EXPECT_EQ(All[1].Text, R"({"a": 1})");
    EXPECT_EQ(All[2].Text, "{\"text\": \"\u00e9\"}");
}

TEST_F(FBridgeTest, SameIdentifierTwiceGivesTwoAnswersAndLeavesNoFiles)
{
    Bridge->CallAction("echo", "first", "same");
    Bridge->CallAction("echo", "second", "same");
    const auto All = Answers();
    ASSERT_EQ(All.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(All[0].Text)["params"], "first");
    EXPECT_EQ(nlohmann::json::parse(All[1].Text)["params"], "second");
    EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
}

TEST_F(FBridgeTest, IdentifierCannotMoveTheFilesButIsAnsweredUnchanged)
{
    const std::string Id = "../..\\evil/it's";
    Bridge->CallAction("echo", "{}", Id);
    const auto All = Answers();
    ASSERT_EQ(All.size(), 1u);
    EXPECT_EQ(All[0].RequestId, Id);
    const nlohmann::json Answer = nlohmann::json::parse(All[0].Text);
    EXPECT_EQ(Answer["request_path"], WorkDir() + "/req___evil_it's.json");
    EXPECT_EQ(Answer["response_path"], WorkDir() + "/resp___evil_it's.json");
    EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
    EXPECT_FALSE(fs::exists(fs::path(WorkDir()).parent_path() / "evil"));
}

TEST_F(FBridgeTest, IdentifierWithLineBreaksAndControlsGetsItsAnswer)
{
    const std::string Ids[] = {"cr\rlf\n", "ls\u2028ps\u2029", std::string("tab\tnul\0esc\x1b'\\", 14)};
    for (const std::string& Id : Ids)
    {
        Page.Scripts->clear();
        Bridge->CallAction("echo", "{}", Id);
        const auto All = Answers();
        ASSERT_EQ(All.size(), 1u) << (*Page.Scripts)[0];
        EXPECT_EQ(All[0].RequestId, Id);
        EXPECT_EQ(nlohmann::json::parse(All[0].Text)["params"], "{}");
        EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
    }
}

TEST_F(FBridgeTest, IdentifierTooLongForAFileNameIsAnsweredWithWhy)
{
    // "resp_" + id + ".json" may take 255 bytes: 245 bytes of identifier fit, 246 do not.
    for (const size_t Length : {size_t(245), size_t(246), size_t(5000)})
    {
        Page.Scripts->clear();
        const std::string Id(Length, 'x');
        Bridge->CallAction("echo", "{}", Id);
        const auto All = Answers();
        ASSERT_EQ(All.size(), 1u) << Length;
        EXPECT_EQ(All[0].RequestId, Id);
        const nlohmann::json Answer = nlohmann::json::parse(All[0].Text);
        if (Length == 245)
        {
            EXPECT_EQ(Answer["params"], "{}");
            continue;
        }
        EXPECT_EQ(Answer["status"], "error") << All[0].Text;
        EXPECT_EQ(Answer["message"], "The request id cannot become a file name: it is " +
                                         std::to_string(Length) + " bytes long, at most 245 are allowed");
        EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
    }
}

TEST_F(FBridgeTest, ClosedTabStillRunsPythonAndCleansUpButSendsNothing)
{
    const int Before = PythonCalls();
    Page.View.reset();
    Bridge->CallAction("echo", "{}", "gone");
    EXPECT_EQ(PythonCalls(), Before + 1);
    EXPECT_TRUE(Page.Scripts->empty());
    EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
}

TEST_F(FBridgeTest, CallFromAnotherThreadIsAnsweredWhenTheGameThreadPumps)
{
    bool bRequestExistedOnReturn = true;
    std::thread Caller(
        [&]
        {
            std::string Action = "echo", Params = "{\"from\": \"thread\"}", Id = "t1";
            Bridge->CallAction(Action, Params, Id);
            // The caller's strings may go at once: the queued dispatch has its own copies.
            Action.assign(100, 'x');
            Params.clear();
            Id.clear();
            bRequestExistedOnReturn =
                fs::exists(fs::path(FPaths::ProjectSavedDir()) / "Tarvix" / "req_t1.json");
        });
    Caller.join();
    EXPECT_FALSE(bRequestExistedOnReturn);
    EXPECT_TRUE(Page.Scripts->empty());
    FGameThread::PumpTasks();
    const auto All = Answers();
    ASSERT_EQ(All.size(), 1u);
    EXPECT_EQ(All[0].RequestId, "t1");
    EXPECT_EQ(nlohmann::json::parse(All[0].Text)["params"], "{\"from\": \"thread\"}");
}

TEST_F(FBridgeTest, QueuedDispatchOfACollectedBridgeDoesNothing)
{
    const int Before = PythonCalls();
    std::thread([&] { Bridge->CallAction("echo", "{}", "late"); }).join();
    Bridge->RemoveFromRoot();
    CollectGarbage();
    FGameThread::PumpTasks();
    EXPECT_EQ(PythonCalls(), Before);
    EXPECT_TRUE(Page.Scripts->empty());
    EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
    // Hand the fixture a live bridge again for its tear-down.
    Bridge = NewObject<UTarvixBridge>(GetTransientPackage());
    Bridge->AddToRoot();
}

TEST_F(FBridgeTest, HugeParamsTravelWhole)
{
    std::string Params(30 * 1024 * 1024, 'a');
    Params.front() = '"';
    Params.back() = '"';
    Bridge->CallAction("echo", Params, "big");
    const nlohmann::json Answer = OnlyAnswerJson();
    EXPECT_EQ(Answer["request_size"], Params.size());
    EXPECT_EQ(Answer["params"], Params);
    EXPECT_TRUE(TarvixTest::WorkDirFiles().empty());
}

TEST_F(FBridgeTest, RunPythonRunsAtOnceOnTheGameThreadAndLaterFromOthers)
{
    Bridge->RunPython("import tarvix_ue; tarvix_ue.calls.append('direct')");
    const int AfterDirect = PythonCalls();
    std::thread([&] { Bridge->RunPython("import tarvix_ue; tarvix_ue.calls.append('queued')"); }).join();
    EXPECT_EQ(PythonCalls(), AfterDirect);
    FGameThread::PumpTasks();
    EXPECT_EQ(PythonCalls(), AfterDirect + 1);
}

TEST_F(FBridgeTest, WorkspaceFilesStayInsideTheWorkDirectory)
{
    const std::string WorkDirPath = WorkDir();
    EXPECT_EQ(Bridge->LoadText("never/written.txt"), "");

    const std::string Text = "caf\u00e9 \u20ac\nline two";
    Bridge->SaveText("sub\\dir\\notes.txt", Text);
    EXPECT_EQ(Bridge->LoadText("sub/dir/notes.txt"), Text);
    std::string Raw;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Raw, WorkDirPath + "/sub/dir/notes.txt"));
    std::vector<uint8_t> Bytes;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, WorkDirPath + "/sub/dir/notes.txt"));
    EXPECT_EQ(Bytes.front(), 'c'); // no byte-order mark

    // Leading "../" and absolute-looking paths land inside the work directory.
    Bridge->SaveText("../escape.txt", "x");
    EXPECT_TRUE(fs::exists(WorkDirPath + "/escape.txt"));
    EXPECT_FALSE(fs::exists(fs::path(WorkDirPath).parent_path() / "escape.txt"));
    Bridge->SaveText("/tmp/absolute.txt", "y");
    EXPECT_TRUE(fs::exists(WorkDirPath + "/tmp/absolute.txt"));
    EXPECT_EQ(Bridge->LoadText("..\\..\\..\\escape.txt"), "x");

    // A path naming the work directory itself reads and writes nothing.
    Bridge->SaveText("..", "z");
    EXPECT_EQ(Bridge->LoadText(""), "");
    Bridge->SaveText("empty.txt", "");
    EXPECT_TRUE(fs::exists(WorkDirPath + "/empty.txt"));
    EXPECT_EQ(fs::file_size(WorkDirPath + "/empty.txt"), 0u);
}

TEST_F(FBridgeTest, WorkDirIsCreatedOnDemand)
{
    const std::string WorkDirPath = WorkDir();
    EXPECT_TRUE(fs::is_directory(WorkDirPath));
    EXPECT_EQ(WorkDirPath, FPaths::ConvertRelativePathToFull(FPaths::ProjectSavedDir()) + "Tarvix");
    fs::remove_all(WorkDirPath);
    EXPECT_EQ(Bridge->GetWorkDir(), WorkDirPath);
    EXPECT_TRUE(fs::is_directory(WorkDirPath));
}
