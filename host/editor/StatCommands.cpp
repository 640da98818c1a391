#include "editor/StatCommands.h"

#include "core/Log.h"
#include "core/Stats.h"
#include "editor/ConsoleManager.h"

#include <cstdio>
#include <string>
#include <vector>

FLogCategory LogStats("LogStats", ELogVerbosity::Log);

namespace
{
IConsoleObject* StatCommand = nullptr;

std::string Trimmed(const std::string& Text)
{
    const size_t First = Text.find_first_not_of(" \t");
    const size_t Last = Text.find_last_not_of(" \t");
    return First == std::string::npos ? std::string() : Text.substr(First, Last - First + 1);
}

bool RunStatCommand(const std::string& Line)
{
    const std::string Group = Trimmed(Line);
    if (Group.empty())
    {
        for (const FStatGroupDescription& Each : FStats::GetGroups())
        {
            UE_LOG(LogStats, Log, "%s (%s, %s)", Each.Description.c_str(), Each.Name.c_str(),
                   Each.Category.c_str());
        }
        return true;
    }
    std::vector<FCycleStatTotals> Totals;
    FStatGroupDescription Found;
    if (!FStats::GetGroupTotals(Group, Totals, &Found))
    {
        UE_LOG(LogStats, Error, "stat: no statistics group \"%s\" (\"stat\" lists them)", Group.c_str());
        return false;
    }
    UE_LOG(LogStats, Log, "%s: %d statistics", Found.Description.c_str(), static_cast<int>(Totals.size()));
    for (const FCycleStatTotals& Each : Totals)
    {
        const double Milliseconds = static_cast<double>(Each.Nanoseconds) / 1e6;
        const double Average = Each.Calls ? static_cast<double>(Each.Nanoseconds) / 1e3 / Each.Calls : 0.0;
        UE_LOG(LogStats, Log, "  %s: %llu calls, %.3f ms, %.3f us per call", Each.Name.c_str(),
               static_cast<unsigned long long>(Each.Calls), Milliseconds, Average);
    }
    return true;
}
} // namespace

void RegisterStatCommands()
{
    if (!StatCommand)
    {
        StatCommand = IConsoleManager::Get().RegisterConsoleCommandWithLineAndStatus(
            "stat",
            "Statistics: stat <group> logs the calls and time of each of the group's statistics "
            "(stat CollisionTags: collision traces by tag); stat alone lists the groups",
            &RunStatCommand);
    }
}

void UnregisterStatCommands()
{
    if (StatCommand)
    {
        IConsoleManager::Get().UnregisterConsoleObject(StatCommand, false);
        StatCommand = nullptr;
    }
}
