#include "core/GameThread.h"
#include "core/ParallelFor.h"
#include "core/Stats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

TEST(ParallelForTest, EveryIndexRunsExactlyOnceAndTheCallerTakesPart)
{
    for (const int32_t Count : {0, 1, 2, 7, 1000, 100000})
    {
        std::vector<std::atomic<int>> Runs(static_cast<size_t>(Count));
        std::mutex Mutex;
        std::set<std::thread::id> Threads;
        ParallelFor("ParallelFor Task", Count, 1,
                    [&](int32_t Index)
                    {
                        Runs[static_cast<size_t>(Index)].fetch_add(1);
                        std::lock_guard Lock(Mutex);
                        Threads.insert(std::this_thread::get_id());
                    });
        for (int32_t Index = 0; Index < Count; ++Index)
        {
            ASSERT_EQ(Runs[static_cast<size_t>(Index)].load(), 1) << Index << " of " << Count;
        }
        if (Count > 0)
        {
            EXPECT_TRUE(Threads.count(std::this_thread::get_id())) << Count;
        }
    }
}

TEST(ParallelForTest, BatchesHoldTheMinimumAndForcedSingleThreadRunsInOrderOnTheCaller)
{
    std::atomic<int> Short{0};
    ParallelForBatches("ParallelFor Task", 1000, 64,
                       [&](int32_t Begin, int32_t End)
                       {
                           if (End - Begin < 64 && End != 1000)
                           {
                               Short.fetch_add(1);
                           }
                       });
    EXPECT_EQ(Short.load(), 0);

    std::vector<int32_t> Order;
    const std::thread::id Caller = std::this_thread::get_id();
    bool bElsewhere = false;
    ParallelFor(
        "ParallelFor Task", 50, 1,
        [&](int32_t Index)
        {
            Order.push_back(Index);
            bElsewhere |= std::this_thread::get_id() != Caller;
        },
        EParallelForFlags::ForceSingleThread);
    ASSERT_EQ(Order.size(), 50u);
    for (int32_t Index = 0; Index < 50; ++Index)
    {
        EXPECT_EQ(Order[static_cast<size_t>(Index)], Index);
    }
    EXPECT_FALSE(bElsewhere);
}

TEST(ParallelForTest, RunsFromAWorkerTaskAndFromManyThreadsAtOnce)
{
    // A body of ParallelFor started from an AnyThread task (the same pool) and from plain threads.
    std::promise<int64_t> FromTask;
    AsyncTask(ENamedThreads::AnyThread,
              [&FromTask]
              {
                  std::atomic<int64_t> Sum{0};
                  ParallelFor("ParallelFor Task", 10000, 1, [&](int32_t Index) { Sum.fetch_add(Index); });
                  FromTask.set_value(Sum.load());
              });
    std::vector<std::thread> Callers;
    std::atomic<int64_t> Total{0};
    for (int Caller = 0; Caller < 4; ++Caller)
    {
        Callers.emplace_back(
            [&Total]
            { ParallelFor("ParallelFor Task", 10000, 1, [&](int32_t Index) { Total.fetch_add(Index); }); });
    }
    for (std::thread& Caller : Callers)
    {
        Caller.join();
    }
    EXPECT_EQ(FromTask.get_future().get(), 10000LL * 9999 / 2);
    EXPECT_EQ(Total.load(), 4 * (10000LL * 9999 / 2));
}

TEST(StatsTest, ACycleStatIsMadeOnceAndCountsCallsFromManyThreads)
{
    const FStatGroupDescription Group{"STATGROUP_TestTags", "TestTags", "STATCAT_Advanced"};
    const TStatId Stat = FStats::CreateCycleStat("Probe", Group);
    ASSERT_TRUE(Stat.IsValidStat());
    EXPECT_EQ(FStats::CreateCycleStat("PROBE", Group), Stat) << "names compare ignoring case";
    EXPECT_NE(FStats::CreateCycleStat("Other", Group), Stat);

    ParallelFor("ParallelFor Task", 10000, 1, [&](int32_t) { FScopeCycleCounter Counter(Stat); });
    {
        FScopeCycleCounter Nothing{TStatId()};
    }
    EXPECT_EQ(FStats::GetTotals(Stat).Calls, 10000u);

    std::vector<FCycleStatTotals> Totals;
    FStatGroupDescription Found;
    for (const char* Name : {"TestTags", "STATGROUP_TestTags", "testtags"})
    {
        ASSERT_TRUE(FStats::GetGroupTotals(Name, Totals, &Found)) << Name;
        ASSERT_EQ(Totals.size(), 2u);
        EXPECT_EQ(Totals[1].Name, "Probe");
        EXPECT_EQ(Totals[1].Calls, 10000u);
        EXPECT_EQ(Found.Category, "STATCAT_Advanced");
    }
    EXPECT_FALSE(FStats::GetGroupTotals("NoSuchGroup", Totals));
}
