#include "core/GameThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

// The test's main thread loaded the host, so it is the game thread.

TEST(GameThreadTest, TasksRunInQueueOrderOnlyWhenPumped)
{
    std::vector<int> Order;
    std::thread Producer(
        [&]
        {
            for (int Index = 0; Index < 5; ++Index)
            {
                AsyncTask(ENamedThreads::GameThread, [&Order, Index] { Order.push_back(Index); });
            }
        });
    Producer.join();
    EXPECT_TRUE(Order.empty());
    EXPECT_TRUE(FGameThread::WaitForTasks(std::chrono::milliseconds(0)));
    EXPECT_EQ(FGameThread::PumpTasks(), 5);
    EXPECT_EQ(Order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(FGameThread::WaitForTasks(std::chrono::milliseconds(1)));
}

TEST(GameThreadTest, ATaskQueuedByATaskWaitsForTheNextPump)
{
    int Runs = 0;
    AsyncTask(ENamedThreads::GameThread,
              [&]
              {
                  ++Runs;
                  AsyncTask(ENamedThreads::GameThread, [&] { ++Runs; });
              });
    EXPECT_EQ(FGameThread::PumpTasks(), 1);
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(FGameThread::PumpTasks(), 1);
    EXPECT_EQ(Runs, 2);
}

TEST(GameThreadTest, OnlyTheGameThreadIsTheGameThreadAndPumps)
{
    EXPECT_TRUE(IsInGameThread());
    std::atomic<bool> bWorkerIsGame{true};
    std::atomic<int> WorkerPumped{-1};
    AsyncTask(ENamedThreads::GameThread, [] {});
    std::thread(
        [&]
        {
            bWorkerIsGame = IsInGameThread();
            WorkerPumped = FGameThread::PumpTasks();
        })
        .join();
    EXPECT_FALSE(bWorkerIsGame);
    EXPECT_EQ(WorkerPumped, 0);
    EXPECT_EQ(FGameThread::PumpTasks(), 1);
}

TEST(GameThreadTest, AnyThreadTasksRunOffTheGameThread)
{
    std::promise<bool> OnGame;
    AsyncTask(ENamedThreads::AnyThread, [&] { OnGame.set_value(IsInGameThread()); });
    EXPECT_FALSE(OnGame.get_future().get());
}

TEST(GameThreadTest, RunOnGameThreadAndWaitFromAWorker)
{
    std::atomic<bool> bRanOnGame{false};
    std::thread Worker([&] { FGameThread::RunOnGameThreadAndWait([&] { bRanOnGame = IsInGameThread(); }); });
    while (!bRanOnGame)
    {
        FGameThread::WaitForTasks(std::chrono::milliseconds(50));
        FGameThread::PumpTasks();
    }
    Worker.join();
    EXPECT_TRUE(bRanOnGame);
}

TEST(GameThreadTest, AThrowingTaskDoesNotStopTheOthers)
{
    int Runs = 0;
    AsyncTask(ENamedThreads::GameThread, [] { throw std::runtime_error("boom"); });
    AsyncTask(ENamedThreads::GameThread, [&] { ++Runs; });
    EXPECT_EQ(FGameThread::PumpTasks(), 2);
    EXPECT_EQ(Runs, 1);
}
