#pragma once

// Cycle statistics: named counters of calls and time, each in a group (for example the collision traces of
// one tag in "STATGROUP_CollisionTags"), listed by the console command "stat <group>" as users of the engine
// read them. Counting is cheap from any number of threads at once: each thread adds to its own shard.

#include <cstdint>
#include <string>
#include <vector>

class FCycleStat;

// Names a statistic; empty (no counting) by default.
struct TStatId
{
    const FCycleStat* Stat = nullptr;
    bool IsValidStat() const { return Stat != nullptr; }
    bool operator==(const TStatId&) const = default;
};

// What a group of statistics is: "STATGROUP_CollisionTags", described "CollisionTags", in "STATCAT_Advanced".
struct FStatGroupDescription
{
    std::string Name;
    std::string Description;
    std::string Category;
};

// One statistic's totals at the moment they were read.
struct FCycleStatTotals
{
    std::string Name;
    uint64_t Calls = 0;
    uint64_t Nanoseconds = 0;
};

namespace FStats
{
// The statistic Name of Group: made on first use, the same id ever after, from any thread. Statistics live
// for the process.
TStatId CreateCycleStat(const std::string& Name, const FStatGroupDescription& Group);
// Counts one call that took Nanoseconds.
void AddCycles(TStatId Stat, uint64_t Nanoseconds);
// The totals of every statistic of the group named (by its name or its description, ignoring case, with or
// without the "STATGROUP_" prefix), by statistic name; false when no such group exists.
bool GetGroupTotals(const std::string& Group, std::vector<FCycleStatTotals>& OutTotals,
                    FStatGroupDescription* OutGroup = nullptr);
FCycleStatTotals GetTotals(TStatId Stat);
// The groups made so far, in the order they were made.
std::vector<FStatGroupDescription> GetGroups();
} // namespace FStats

// Counts the time from its construction to its destruction against Stat (nothing when Stat is empty).
class FScopeCycleCounter
{
  public:
    explicit FScopeCycleCounter(TStatId InStat);
    ~FScopeCycleCounter();
    FScopeCycleCounter(const FScopeCycleCounter&) = delete;
    FScopeCycleCounter& operator=(const FScopeCycleCounter&) = delete;

  private:
    TStatId Stat;
    uint64_t StartTicks = 0;
};
