#include "core/CoreDelegates.h"
#include "core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

DECLARE_LOG_CATEGORY_EXTERN(LogHostTest, Log, All);
DEFINE_LOG_CATEGORY(LogHostTest);

namespace
{
struct FCaptured
{
    std::string Category;
    ELogVerbosity Verbosity;
    std::string Message;
};

class LogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FLog::SetConsoleOutput(false);
        Sink = FLog::AddSink(
            [this](const FLogCategory& Category, ELogVerbosity Verbosity, const std::string& Message) {
                Captured.push_back({Category.GetName(), Verbosity, Message});
            });
    }
    void TearDown() override
    {
        FLog::RemoveSink(Sink);
        FLog::SetLogFile("");
        FLog::SetConsoleOutput(true);
        LogHostTest.SetVerbosity(ELogVerbosity::Log);
    }
    int Sink = 0;
    std::vector<FCaptured> Captured;
};
} // namespace

TEST_F(LogTest, LineFormatNamesTheCategoryAndVerbosity)
{
    FLog::SetFrameCounter(1042);
    const std::regex Stamp(R"(^\[\d{4}\.\d{2}\.\d{2}-\d{2}\.\d{2}\.\d{2}:\d{3}\]\[ 42\])");
    const std::string LogLine =
        FLog::FormatLine(LogHostTest, ELogVerbosity::Log, "Opening Tarvix Studio UI: file:///x");
    EXPECT_TRUE(std::regex_search(LogLine, Stamp)) << LogLine;
    EXPECT_EQ(LogLine.substr(30), "LogHostTest: Opening Tarvix Studio UI: file:///x");
    EXPECT_EQ(FLog::FormatLine(LogHostTest, ELogVerbosity::Error, "bad").substr(30),
              "LogHostTest: Error: bad");
    EXPECT_EQ(FLog::FormatLine(LogTemp, ELogVerbosity::Warning, "w").substr(30), "LogTemp: Warning: w");
    EXPECT_EQ(FLog::FormatLine(LogTemp, ELogVerbosity::Display, "d").substr(30), "LogTemp: Display: d");
    FLog::SetFrameCounter(0);
}

TEST_F(LogTest, UeLogFormatsAndSuppressesAboveTheCategoryVerbosity)
{
    UE_LOG(LogHostTest, Log, "JS [%s:%d] %s", "index.html", 12, "hello");
    UE_LOG(LogHostTest, Verbose, "hidden %d", 1);
    UE_LOG(LogHostTest, Warning, "no arguments");
    LogHostTest.SetVerbosity(ELogVerbosity::Error);
    UE_LOG(LogHostTest, Warning, "now hidden");
    UE_LOG(LogHostTest, Error, "still shown");

    ASSERT_EQ(Captured.size(), 3u);
    EXPECT_EQ(Captured[0].Message, "JS [index.html:12] hello");
    EXPECT_EQ(Captured[0].Category, "LogHostTest");
    EXPECT_EQ(Captured[1].Verbosity, ELogVerbosity::Warning);
    EXPECT_EQ(Captured[2].Message, "still shown");
}

TEST_F(LogTest, LogFileGetsOneLinePerLineOfText)
{
    const auto Path = std::filesystem::temp_directory_path() / ("tarvix_log_" + std::to_string(::getpid())) /
                      "Saved" / "Logs" / "Editor.log";
    ASSERT_TRUE(FLog::SetLogFile(Path.string()));
    UE_LOG(LogHostTest, Error, "Traceback:\n  line 1\n");
    FLog::SetLogFile("");

    std::ifstream File(Path);
    std::vector<std::string> Lines;
    for (std::string Line; std::getline(File, Line);)
    {
        Lines.push_back(Line.substr(30));
    }
    EXPECT_EQ(Lines,
              (std::vector<std::string>{"LogHostTest: Error: Traceback:", "LogHostTest: Error:   line 1"}));
    std::filesystem::remove_all(Path.parent_path().parent_path().parent_path());
}

TEST(DelegateTest, RemoveAllDropsOnlyTheOwnersBindings)
{
    struct FListener
    {
        int Calls = 0;
        void OnInit() { ++Calls; }
    };
    FListener First;
    FListener Second;
    FSimpleMulticastDelegate Delegate;
    Delegate.AddRaw(&First, &FListener::OnInit);
    Delegate.AddRaw(&Second, &FListener::OnInit);
    const FDelegateHandle Lambda = Delegate.AddLambda([&] { First.Calls += 10; });
    Delegate.Broadcast();
    EXPECT_EQ(Delegate.RemoveAll(&First), 1);
    Delegate.Broadcast();
    EXPECT_TRUE(Delegate.Remove(Lambda));
    Delegate.Broadcast();
    EXPECT_EQ(First.Calls, 21);
    EXPECT_EQ(Second.Calls, 3);
}

TEST(DelegateTest, ABindingRemovedDuringBroadcastIsSkipped)
{
    FSimpleMulticastDelegate Delegate;
    int Calls = 0;
    FDelegateHandle Second;
    Delegate.AddLambda([&] { Delegate.Remove(Second); });
    Second = Delegate.AddLambda([&] { ++Calls; });
    Delegate.Broadcast();
    EXPECT_EQ(Calls, 0);

    auto Owner = std::make_shared<int>(0);
    struct FCounter
    {
        int Value = 0;
        void Bump() { ++Value; }
    };
    auto Counter = std::make_shared<FCounter>();
    FSimpleDelegate Weak = FSimpleDelegate::CreateSP(Counter, &FCounter::Bump);
    EXPECT_TRUE(Weak.ExecuteIfBound());
    EXPECT_EQ(Counter->Value, 1);
    Counter.reset();
    EXPECT_FALSE(Weak.IsBound());
    EXPECT_FALSE(Weak.ExecuteIfBound());
}
