#include "core/AutomationTest.h"
#include "core/Log.h"
#include "core/ModuleManager.h"

#include <gtest/gtest.h>

#include <vector>

// A test compiled into this program: registered before main runs.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FLocalAutomationTest, "Local.Registry.Present",
                                 EAutomationTestFlags::EditorContext)
bool FLocalAutomationTest::RunTest(const std::string& Parameters)
{
    return TestEqual("parameters", Parameters, "");
}

namespace
{
struct FLogCapture
{
    FLogCapture()
    {
        Handle = FLog::AddSink(
            [this](const FLogCategory& Category, ELogVerbosity Verbosity, const std::string& Message)
            {
                if (std::string(Category.GetName()) == "LogAutomationController")
                {
                    Lines.push_back((Verbosity == ELogVerbosity::Error     ? "E "
                                     : Verbosity == ELogVerbosity::Warning ? "W "
                                                                           : "  ") +
                                    Message);
                }
            });
    }
    ~FLogCapture() { FLog::RemoveSink(Handle); }
    int Handle = 0;
    std::vector<std::string> Lines;
};

class AutomationFixtureTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(FModuleManager::Get().LoadModuleFromLibrary("AutomationFixture", AUTOMATION_FIXTURE_PATH),
                  nullptr);
    }
    void TearDown() override { FModuleManager::Get().UnloadModule("AutomationFixture"); }
};
} // namespace

TEST_F(AutomationFixtureTest, TestsOfALibraryComeAndGoWithIt)
{
    FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
    EXPECT_EQ(Framework.GetValidTestNames(),
              (std::vector<std::string>{"Fixture.Automation.Fails", "Fixture.Automation.Passes",
                                        "Fixture.Other.ReturnsFalse", "Local.Registry.Present"}));
    FModuleManager::Get().UnloadModule("AutomationFixture");
    EXPECT_EQ(Framework.GetValidTestNames(), (std::vector<std::string>{"Local.Registry.Present"}));
}

TEST_F(AutomationFixtureTest, FiltersSelectByPrefixIgnoringCase)
{
    const FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
    struct FCase
    {
        const char* Filter;
        std::vector<std::string> Expected;
    };
    const FCase Cases[] = {
        {"Fixture.Automation", {"Fixture.Automation.Fails", "Fixture.Automation.Passes"}},
        {"fixture.automation.passes", {"Fixture.Automation.Passes"}},
        {"Fixture.Automation.Passes.More", {}},
        {"Fixture.Other+Local", {"Fixture.Other.ReturnsFalse", "Local.Registry.Present"}},
        {"Nothing", {}},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Framework.GetMatchingTestNames(Case.Filter), Case.Expected) << Case.Filter;
    }
    EXPECT_EQ(Framework.GetMatchingTestNames("").size(), 4u);
}

TEST_F(AutomationFixtureTest, RunsInNameOrderWithEventsVerdictsAndSummary)
{
    FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
    const int FailedRunsBefore = Framework.GetNumFailedRuns();
    FLogCapture Log;
    const FAutomationRunSummary Summary = Framework.RunTests("Fixture.");
    EXPECT_EQ(Summary.NumRun, 3);
    EXPECT_EQ(Summary.NumFailed, 2);
    EXPECT_EQ(Summary.FailedTests,
              (std::vector<std::string>{"Fixture.Automation.Fails", "Fixture.Other.ReturnsFalse"}));
    EXPECT_EQ(Log.Lines,
              (std::vector<std::string>{
                  "  Test Started. Name={Fails} Path={Fixture.Automation.Fails}",
                  "W the answer looks off",
                  "E Expected 'the answer' to be 42, but it was 41.",
                  "  Test Completed. Result={Fail} Name={Fails} Path={Fixture.Automation.Fails}",
                  "  Test Started. Name={Passes} Path={Fixture.Automation.Passes}",
                  "  adding up",
                  "  Test Completed. Result={Success} Name={Passes} Path={Fixture.Automation.Passes}",
                  "  Test Started. Name={ReturnsFalse} Path={Fixture.Other.ReturnsFalse}",
                  "  Test Completed. Result={Fail} Name={ReturnsFalse} Path={Fixture.Other.ReturnsFalse}",
                  "  3 tests run, 2 failed",
              }));
    EXPECT_EQ(Framework.GetNumFailedRuns(), FailedRunsBefore + 1);

    // A second run starts from a clean slate, and a passing run is not a failed one.
    Log.Lines.clear();
    EXPECT_EQ(Framework.RunTests("Fixture.Automation.Passes").NumFailed, 0);
    EXPECT_EQ(Log.Lines.back(), "  1 tests run, 0 failed");
    EXPECT_EQ(Framework.GetNumFailedRuns(), FailedRunsBefore + 1);
}

TEST(AutomationTest, NoMatchingTestIsAnErrorAndAFailedRun)
{
    FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
    const int FailedRunsBefore = Framework.GetNumFailedRuns();
    FLogCapture Log;
    EXPECT_EQ(Framework.RunTests("No.Such.Test").NumRun, 0);
    ASSERT_EQ(Log.Lines.size(), 1u);
    EXPECT_EQ(Log.Lines[0], "E No automation test matches \"No.Such.Test\"");
    EXPECT_EQ(Framework.GetNumFailedRuns(), FailedRunsBefore + 1);
}

TEST(AutomationTest, RegistryRefusesATakenNameAndUnknownUnregistration)
{
    FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
    FLocalAutomationTest Duplicate("Local.Registry.Present"); // logs that it is not registered
    EXPECT_TRUE(Framework.ContainsTest("Local.Registry.Present"));
    EXPECT_FALSE(Framework.UnregisterAutomationTest("Local.Registry.Absent"));
    EXPECT_TRUE(Framework.RunTests("Local.Registry.Present").NumFailed == 0);
}
