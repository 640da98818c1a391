#include "core/AutomationTest.h"

#include "core/Log.h"

#include <algorithm>
#include <cctype>

FLogCategory LogAutomationController("LogAutomationController", ELogVerbosity::Log);

namespace
{
std::string Lower(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return std::tolower(C); });
    return Text;
}
} // namespace

FAutomationTestBase::FAutomationTestBase(std::string InTestName) : TestName(std::move(InTestName))
{
    if (!FAutomationTestFramework::Get().RegisterAutomationTest(TestName, this))
    {
        UE_LOG(LogAutomationController, Error,
               "Another automation test is already named %s; this one is not registered", TestName.c_str());
    }
}

FAutomationTestBase::~FAutomationTestBase()
{
    FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
    if (Framework.FindTest(TestName) == this)
    {
        Framework.UnregisterAutomationTest(TestName);
    }
}

std::string FAutomationTestBase::GetTestShortName() const
{
    const size_t Dot = TestName.rfind('.');
    return Dot == std::string::npos ? TestName : TestName.substr(Dot + 1);
}

void FAutomationTestBase::AddError(const std::string& Message)
{
    Events.push_back({FAutomationEvent::EType::Error, Message});
}
void FAutomationTestBase::AddWarning(const std::string& Message)
{
    Events.push_back({FAutomationEvent::EType::Warning, Message});
}
void FAutomationTestBase::AddInfo(const std::string& Message)
{
    Events.push_back({FAutomationEvent::EType::Info, Message});
}

bool FAutomationTestBase::TestTrue(const std::string& What, bool bValue)
{
    if (!bValue)
    {
        AddError("Expected '" + What + "' to be true.");
    }
    return bValue;
}

bool FAutomationTestBase::TestFalse(const std::string& What, bool bValue)
{
    if (bValue)
    {
        AddError("Expected '" + What + "' to be false.");
    }
    return !bValue;
}

bool FAutomationTestBase::TestNotNull(const std::string& What, const void* Pointer)
{
    if (!Pointer)
    {
        AddError("Expected '" + What + "' to be not null.");
    }
    return Pointer != nullptr;
}

bool FAutomationTestBase::HasAnyErrors() const
{
    return std::any_of(Events.begin(), Events.end(),
                       [](const FAutomationEvent& Event)
                       { return Event.Type == FAutomationEvent::EType::Error; });
}

FAutomationTestFramework& FAutomationTestFramework::Get()
{
    static FAutomationTestFramework Framework;
    return Framework;
}

bool FAutomationTestFramework::RegisterAutomationTest(const std::string& TestName, FAutomationTestBase* Test)
{
    if (!Test || TestName.empty())
    {
        return false;
    }
    return Tests.emplace(TestName, Test).second;
}

bool FAutomationTestFramework::UnregisterAutomationTest(const std::string& TestName)
{
    return Tests.erase(TestName) > 0;
}

bool FAutomationTestFramework::ContainsTest(const std::string& TestName) const
{
    return Tests.count(TestName) > 0;
}

FAutomationTestBase* FAutomationTestFramework::FindTest(const std::string& TestName) const
{
    const auto Found = Tests.find(TestName);
    return Found == Tests.end() ? nullptr : Found->second;
}

std::vector<std::string> FAutomationTestFramework::GetValidTestNames() const
{
    std::vector<std::string> Names;
    for (const auto& [Name, Test] : Tests)
    {
        Names.push_back(Name);
    }
    return Names;
}

std::vector<std::string> FAutomationTestFramework::GetMatchingTestNames(const std::string& Filter) const
{
    std::vector<std::string> Prefixes;
    for (size_t Start = 0;;)
    {
        const size_t Plus = Filter.find('+', Start);
        Prefixes.push_back(
            Lower(Filter.substr(Start, Plus == std::string::npos ? std::string::npos : Plus - Start)));
        if (Plus == std::string::npos)
        {
            break;
        }
        Start = Plus + 1;
    }
    std::vector<std::string> Names;
    for (const auto& [Name, Test] : Tests)
    {
        const std::string Key = Lower(Name);
        if (std::any_of(Prefixes.begin(), Prefixes.end(),
                        [&](const std::string& Prefix)
                        { return !(Prefixes.size() > 1 && Prefix.empty()) && Key.starts_with(Prefix); }))
        {
            Names.push_back(Name);
        }
    }
    return Names;
}

FAutomationRunSummary FAutomationTestFramework::RunTests(const std::string& Filter,
                                                         const std::string& Parameters)
{
    FAutomationRunSummary Summary;
    const std::vector<std::string> Names = GetMatchingTestNames(Filter);
    if (Names.empty())
    {
        UE_LOG(LogAutomationController, Error, "No automation test matches \"%s\"", Filter.c_str());
        ++NumFailedRuns;
        return Summary;
    }
    for (const std::string& Name : Names)
    {
        const auto Found = Tests.find(Name);
        if (Found == Tests.end())
        {
            continue; // a test that unregistered itself while others ran
        }
        FAutomationTestBase* Test = Found->second;
        UE_LOG(LogAutomationController, Display, "Test Started. Name={%s} Path={%s}",
               Test->GetTestShortName().c_str(), Name.c_str());
        Test->ClearExecutionInfo();
        const bool bReturned = Test->RunTest(Parameters);
        for (const FAutomationEvent& Event : Test->GetEvents())
        {
            switch (Event.Type)
            {
            case FAutomationEvent::EType::Error:
                UE_LOG(LogAutomationController, Error, "%s", Event.Message.c_str());
                break;
            case FAutomationEvent::EType::Warning:
                UE_LOG(LogAutomationController, Warning, "%s", Event.Message.c_str());
                break;
            case FAutomationEvent::EType::Info:
                UE_LOG(LogAutomationController, Display, "%s", Event.Message.c_str());
                break;
            }
        }
        const bool bSuccess = bReturned && !Test->HasAnyErrors();
        ++Summary.NumRun;
        if (!bSuccess)
        {
            ++Summary.NumFailed;
            Summary.FailedTests.push_back(Name);
        }
        UE_LOG(LogAutomationController, Display, "Test Completed. Result={%s} Name={%s} Path={%s}",
               bSuccess ? "Success" : "Fail", Test->GetTestShortName().c_str(), Name.c_str());
    }
    UE_LOG(LogAutomationController, Display, "%d tests run, %d failed", Summary.NumRun, Summary.NumFailed);
    if (Summary.NumFailed > 0)
    {
        ++NumFailedRuns;
    }
    return Summary;
}
