#include "core/AutomationTest.h"
#include "core/ModuleManager.h"

// A plug-in library holding automation tests: one passes, two fail in the two ways a test can.
class FAutomationFixtureModule : public IModuleInterface
{
};

IMPLEMENT_MODULE(FAutomationFixtureModule, AutomationFixture)

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FFixturePasses, "Fixture.Automation.Passes",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter)
bool FFixturePasses::RunTest(const std::string&)
{
    AddInfo("adding up");
    TestEqual("the sum", 1 + 1, 2);
    return TestTrue("the truth", true);
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FFixtureFails, "Fixture.Automation.Fails",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ProductFilter)
bool FFixtureFails::RunTest(const std::string&)
{
    AddWarning("the answer looks off");
    TestEqual("the answer", 41, 42);
    return true; // the reported error fails it
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FFixtureReturnsFalse, "Fixture.Other.ReturnsFalse",
                                 EAutomationTestFlags::EditorContext | EAutomationTestFlags::ProductFilter)
bool FFixtureReturnsFalse::RunTest(const std::string&)
{
    return false;
}
