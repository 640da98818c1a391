#include "editor/AutomationCommands.h"

#include "core/AutomationTest.h"
#include "core/Log.h"
#include "editor/ConsoleManager.h"

#include <algorithm>
#include <cctype>

extern FLogCategory LogAutomationController;

namespace
{
IConsoleObject* AutomationCommand = nullptr;

std::string Trim(const std::string& Text)
{
    const size_t First = Text.find_first_not_of(" \t");
    const size_t Last = Text.find_last_not_of(" \t");
    return First == std::string::npos ? std::string() : Text.substr(First, Last - First + 1);
}

bool EqualsIgnoringCase(const std::string& A, const char* B)
{
    const std::string Other(B);
    return A.size() == Other.size() && std::equal(A.begin(), A.end(), Other.begin(),
                                                  [](char X, char Y) {
                                                      return std::tolower(static_cast<unsigned char>(X)) ==
                                                             std::tolower(static_cast<unsigned char>(Y));
                                                  });
}

void RunAutomationCommand(const std::string& Line)
{
    const std::string Text = Trim(Line);
    const size_t Space = Text.find_first_of(" \t");
    const std::string Verb = Text.substr(0, Space);
    const std::string Argument = Space == std::string::npos ? std::string() : Trim(Text.substr(Space));
    FAutomationTestFramework& Framework = FAutomationTestFramework::Get();
    if (EqualsIgnoringCase(Verb, "List"))
    {
        const std::vector<std::string> Names = Framework.GetValidTestNames();
        for (const std::string& Name : Names)
        {
            UE_LOG(LogAutomationController, Display, "%s", Name.c_str());
        }
        UE_LOG(LogAutomationController, Display, "%zu automation tests", Names.size());
    }
    else if (EqualsIgnoringCase(Verb, "RunTests") || EqualsIgnoringCase(Verb, "RunTest"))
    {
        Framework.RunTests(Argument);
    }
    else
    {
        UE_LOG(LogAutomationController, Error,
               "Automation: unknown request \"%s\" (expected List or RunTests <filter>)", Text.c_str());
    }
}
} // namespace

void RegisterAutomationCommands()
{
    if (!AutomationCommand)
    {
        AutomationCommand = IConsoleManager::Get().RegisterConsoleCommandWithLine(
            "Automation",
            "Automation tests: Automation List | Automation RunTests <filter> (full names starting with the "
            "filter, "
            "A+B for several)",
            &RunAutomationCommand);
    }
}

void UnregisterAutomationCommands()
{
    if (AutomationCommand)
    {
        IConsoleManager::Get().UnregisterConsoleObject(AutomationCommand, false);
        AutomationCommand = nullptr;
    }
}
