#include "core/Stats.h"

#include "core/Name.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace
{
// Threads add to one of these shards each, so that counting from many threads never shares a cache line.
constexpr size_t NumShards = 64;

struct alignas(64) FShard
{
    std::atomic<uint64_t> Calls{0};
    std::atomic<uint64_t> Nanoseconds{0};
    std::atomic<uint64_t> Ticks{0}; // counted by FScopeCycleCounter, made nanoseconds when read
};

size_t ThisThreadShard()
{
    static std::atomic<size_t> NextShard{0};
    thread_local const size_t Shard = NextShard.fetch_add(1, std::memory_order_relaxed) % NumShards;
    return Shard;
}

int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

#if defined(__x86_64__)
// The time-stamp counter: a few nanoseconds to read where the steady clock takes tens, which a counter around
// every collision trace would feel. Its rate is measured once against the steady clock.
double NanosecondsPerTick()
{
    static const double Rate = []
    {
        const int64_t StartNs = SteadyNanoseconds();
        const uint64_t StartTicks = __rdtsc();
        while (SteadyNanoseconds() - StartNs < 2000000)
        {
        }
        const int64_t Ns = SteadyNanoseconds() - StartNs;
        const uint64_t Ticks = __rdtsc() - StartTicks;
        return Ticks > 0 ? static_cast<double>(Ns) / static_cast<double>(Ticks) : 1.0;
    }();
    return Rate;
}
uint64_t NowTicks()
{
    return __rdtsc();
}
#else
double NanosecondsPerTick()
{
    return 1.0;
}
uint64_t NowTicks()
{
    return static_cast<uint64_t>(SteadyNanoseconds());
}
#endif

std::string WithoutGroupPrefix(const std::string& Name)
{
    constexpr std::string_view Prefix = "STATGROUP_";
    return FName::Equals(std::string_view(Name).substr(0, Prefix.size()), Prefix) ? Name.substr(Prefix.size())
                                                                                  : Name;
}
} // namespace

class FCycleStat
{
  public:
    std::string Name;
    size_t Group = 0;
    FShard Shards[NumShards];
};

namespace
{
struct FRegistry
{
    std::mutex Mutex;
    std::vector<FStatGroupDescription> Groups;
    std::deque<std::unique_ptr<FCycleStat>> Stats; // addresses stay put for the process

    static FRegistry& Get()
    {
        static FRegistry* Instance = new FRegistry(); // ids outlive every static destructor
        return *Instance;
    }
};
} // namespace

namespace FStats
{
TStatId CreateCycleStat(const std::string& Name, const FStatGroupDescription& Group)
{
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    size_t GroupIndex = 0;
    while (GroupIndex < Registry.Groups.size() &&
           !FName::Equals(Registry.Groups[GroupIndex].Name, Group.Name))
    {
        ++GroupIndex;
    }
    if (GroupIndex == Registry.Groups.size())
    {
        Registry.Groups.push_back(Group);
    }
    for (const std::unique_ptr<FCycleStat>& Stat : Registry.Stats)
    {
        if (Stat->Group == GroupIndex && FName::Equals(Stat->Name, Name))
        {
            return TStatId{Stat.get()};
        }
    }
    auto Stat = std::make_unique<FCycleStat>();
    Stat->Name = Name;
    Stat->Group = GroupIndex;
    Registry.Stats.push_back(std::move(Stat));
    return TStatId{Registry.Stats.back().get()};
}

void AddCycles(TStatId Stat, uint64_t Nanoseconds)
{
    if (!Stat.Stat)
    {
        return;
    }
    FShard& Shard = const_cast<FCycleStat*>(Stat.Stat)->Shards[ThisThreadShard()];
    Shard.Calls.fetch_add(1, std::memory_order_relaxed);
    Shard.Nanoseconds.fetch_add(Nanoseconds, std::memory_order_relaxed);
}

// Counts one call that took Ticks of the time-stamp counter (FScopeCycleCounter).
void AddTicks(TStatId Stat, uint64_t Ticks)
{
    if (!Stat.Stat)
    {
        return;
    }
    FShard& Shard = const_cast<FCycleStat*>(Stat.Stat)->Shards[ThisThreadShard()];
    Shard.Calls.fetch_add(1, std::memory_order_relaxed);
    Shard.Ticks.fetch_add(Ticks, std::memory_order_relaxed);
}

FCycleStatTotals GetTotals(TStatId Stat)
{
    FCycleStatTotals Totals;
    if (!Stat.Stat)
    {
        return Totals;
    }
    Totals.Name = Stat.Stat->Name;
    uint64_t Ticks = 0;
    for (const FShard& Shard : Stat.Stat->Shards)
    {
        Totals.Calls += Shard.Calls.load(std::memory_order_relaxed);
        Totals.Nanoseconds += Shard.Nanoseconds.load(std::memory_order_relaxed);
        Ticks += Shard.Ticks.load(std::memory_order_relaxed);
    }
    Totals.Nanoseconds += static_cast<uint64_t>(static_cast<double>(Ticks) * NanosecondsPerTick());
    return Totals;
}

bool GetGroupTotals(const std::string& Group, std::vector<FCycleStatTotals>& OutTotals,
                    FStatGroupDescription* OutGroup)
{
    OutTotals.clear();
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    const std::string Wanted = WithoutGroupPrefix(Group);
    for (size_t GroupIndex = 0; GroupIndex < Registry.Groups.size(); ++GroupIndex)
    {
        const FStatGroupDescription& Each = Registry.Groups[GroupIndex];
        if (!FName::Equals(WithoutGroupPrefix(Each.Name), Wanted) && !FName::Equals(Each.Description, Wanted))
        {
            continue;
        }
        for (const std::unique_ptr<FCycleStat>& Stat : Registry.Stats)
        {
            if (Stat->Group == GroupIndex)
            {
                OutTotals.push_back(GetTotals(TStatId{Stat.get()}));
            }
        }
        std::sort(OutTotals.begin(), OutTotals.end(),
                  [](const FCycleStatTotals& A, const FCycleStatTotals& B) { return A.Name < B.Name; });
        if (OutGroup)
        {
            *OutGroup = Each;
        }
        return true;
    }
    return false;
}

std::vector<FStatGroupDescription> GetGroups()
{
    FRegistry& Registry = FRegistry::Get();
    std::lock_guard Lock(Registry.Mutex);
    return Registry.Groups;
}
} // namespace FStats

FScopeCycleCounter::FScopeCycleCounter(TStatId InStat) : Stat(InStat)
{
    if (Stat.Stat)
    {
        StartTicks = NowTicks();
    }
}

FScopeCycleCounter::~FScopeCycleCounter()
{
    if (Stat.Stat)
    {
        FStats::AddTicks(Stat, NowTicks() - StartTicks);
    }
}
