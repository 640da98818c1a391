#include "core/GameThread.h"

#include "core/Log.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
struct FGameThreadState
{
    std::mutex Mutex;
    std::condition_variable Queued;
    std::deque<std::function<void()>> Tasks;
    std::thread::id GameThreadId = std::this_thread::get_id();
};

FGameThreadState& GameState()
{
    static FGameThreadState* Instance = new FGameThreadState(); // outlives every static destructor
    return *Instance;
}

// Touch the state while the library loads, so the loading thread (the program's main thread) is the game
// thread until someone binds another.
const bool GBound = (GameState(), true);

void RunGuarded(const std::function<void()>& Task)
{
    try
    {
        Task();
    }
    catch (const std::exception& Error)
    {
        UE_LOG(LogTemp, Error, "Task failed: %s", Error.what());
    }
    catch (...)
    {
        UE_LOG(LogTemp, Error, "Task failed with an unknown exception");
    }
}

// Worker threads for AnyThread tasks; joined when the library unloads.
class FWorkerPool
{
  public:
    explicit FWorkerPool(unsigned Count)
    {
        for (unsigned Index = 0; Index < Count; ++Index)
        {
            Workers.emplace_back([this] { Run(); });
        }
    }
    ~FWorkerPool()
    {
        {
            std::lock_guard Lock(Mutex);
            bStopping = true;
        }
        Wake.notify_all();
        for (std::thread& Worker : Workers)
        {
            Worker.join();
        }
    }
    void Push(std::function<void()> Task)
    {
        {
            std::lock_guard Lock(Mutex);
            Tasks.push_back(std::move(Task));
        }
        Wake.notify_one();
    }

  private:
    void Run()
    {
        while (true)
        {
            std::function<void()> Task;
            {
                std::unique_lock Lock(Mutex);
                Wake.wait(Lock, [this] { return bStopping || !Tasks.empty(); });
                if (Tasks.empty())
                {
                    return;
                }
                Task = std::move(Tasks.front());
                Tasks.pop_front();
            }
            RunGuarded(Task);
        }
    }

    std::mutex Mutex;
    std::condition_variable Wake;
    std::deque<std::function<void()>> Tasks;
    std::vector<std::thread> Workers;
    bool bStopping = false;
};

FWorkerPool& Pool()
{
    static FWorkerPool Instance(std::max(2u, std::thread::hardware_concurrency()));
    return Instance;
}
} // namespace

bool IsInGameThread()
{
    std::lock_guard Lock(GameState().Mutex);
    return GameState().GameThreadId == std::this_thread::get_id();
}

void AsyncTask(ENamedThreads Thread, std::function<void()> Task)
{
    if (!Task)
    {
        return;
    }
    if (Thread == ENamedThreads::AnyThread)
    {
        Pool().Push(std::move(Task));
        return;
    }
    {
        std::lock_guard Lock(GameState().Mutex);
        GameState().Tasks.push_back(std::move(Task));
    }
    GameState().Queued.notify_all();
}

namespace FGameThread
{
void BindCurrentThread()
{
    std::lock_guard Lock(GameState().Mutex);
    GameState().GameThreadId = std::this_thread::get_id();
}

int PumpTasks()
{
    std::deque<std::function<void()>> Batch;
    {
        std::lock_guard Lock(GameState().Mutex);
        if (GameState().GameThreadId != std::this_thread::get_id())
        {
            return 0;
        }
        Batch.swap(GameState().Tasks);
    }
    for (const std::function<void()>& Task : Batch)
    {
        RunGuarded(Task);
    }
    return static_cast<int>(Batch.size());
}

bool WaitForTasks(std::chrono::milliseconds Timeout)
{
    std::unique_lock Lock(GameState().Mutex);
    return GameState().Queued.wait_for(Lock, Timeout, [] { return !GameState().Tasks.empty(); });
}

int NumQueuedTasks()
{
    std::lock_guard Lock(GameState().Mutex);
    return static_cast<int>(GameState().Tasks.size());
}

void RunOnGameThreadAndWait(std::function<void()> Task)
{
    if (IsInGameThread())
    {
        RunGuarded(Task);
        return;
    }
    std::promise<void> Done;
    std::future<void> Finished = Done.get_future();
    AsyncTask(ENamedThreads::GameThread,
              [&Task, &Done]
              {
                  RunGuarded(Task);
                  Done.set_value();
              });
    Finished.wait();
}
} // namespace FGameThread
