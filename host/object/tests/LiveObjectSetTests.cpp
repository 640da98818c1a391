// The live-object set IsValid reads without a lock: readers on other threads never miss an entry that stays
// while the writer grows the table and churns others, and never find one that was erased.

#include "object/LiveObjectSet.h"
#include "object/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(LiveObjectSet, ReadersNeverMissAStayingEntryWhileTheTableGrowsAndChurns)
{
    FLiveObjectSet Set;
    std::vector<uint64_t> Storage(400000); // addresses to stand for objects, 8-byte aligned
    auto Address = [&Storage](size_t Index) { return static_cast<const void*>(&Storage[Index]); };
    constexpr size_t Staying = 1000;
    for (size_t Index = 0; Index < Staying; ++Index)
    {
        Set.Insert(Address(Index));
    }
    std::atomic<bool> bDone{false};
    std::atomic<int64_t> Misses{0}, Probes{0};
    std::vector<std::thread> Readers;
    for (int Reader = 0; Reader < 3; ++Reader)
    {
        Readers.emplace_back(
            [&, Reader]
            {
                size_t Index = static_cast<size_t>(Reader);
                while (!bDone.load())
                {
                    Misses += !Set.Contains(Address(Index % Staying));
                    Index += 7;
                    ++Probes;
                }
            });
    }
    // Grows from 1,000 to 200,000 entries, then erases them again, several times over.
    for (int Round = 0; Round < 3; ++Round)
    {
        for (size_t Index = Staying; Index < Storage.size() / 2; ++Index)
        {
            Set.Insert(Address(Index));
        }
        for (size_t Index = Staying; Index < Storage.size() / 2; ++Index)
        {
            Set.Erase(Address(Index));
        }
    }
    bDone = true;
    for (std::thread& Reader : Readers)
    {
        Reader.join();
    }
    EXPECT_EQ(Misses.load(), 0);
    EXPECT_GT(Probes.load(), 0);
    EXPECT_EQ(Set.Num(), Staying);
    EXPECT_TRUE(Set.Contains(Address(0)));
    EXPECT_FALSE(Set.Contains(Address(Staying + 5)));
    EXPECT_FALSE(Set.Contains(nullptr));
}

TEST(LiveObjectSet, IsValidReadsTheTableFromManyThreadsAtOnce)
{
    std::vector<UObject*> Objects;
    for (int Index = 0; Index < 100; ++Index)
    {
        Objects.push_back(NewObject<UObject>());
    }
    std::atomic<int> Invalid{0};
    std::vector<std::thread> Threads;
    for (int Thread = 0; Thread < 4; ++Thread)
    {
        Threads.emplace_back(
            [&]
            {
                for (int Round = 0; Round < 1000; ++Round)
                {
                    for (UObject* Object : Objects)
                    {
                        Invalid += !IsValid(Object);
                    }
                }
            });
    }
    for (std::thread& Thread : Threads)
    {
        Thread.join();
    }
    EXPECT_EQ(Invalid.load(), 0);
    Objects[3]->MarkAsGarbage();
    EXPECT_FALSE(IsValid(Objects[3]));
}
