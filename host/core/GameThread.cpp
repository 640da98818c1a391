#include "core/GameThread.h"

#include "core/Log.h"

#include <tbb/task_group.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

namespace
{
struct FGameThreadState
{
    std::mutex Mutex;
    std::condition_variable Queued;
    std::deque<std::function<void()>> Tasks;
    // Read without the lock, so that bodies on worker threads may ask cheaply.
    std::atomic<std::thread::id> GameThreadId{std::this_thread::get_id()};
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

// AnyThread tasks run on oneTBB's workers, the engine's one pool (ParallelFor.h uses it too); tasks still
// running when the library unloads are waited for.
class FWorkerTasks
{
  public:
    ~FWorkerTasks() { Group.wait(); }
    void Push(std::function<void()> Task)
    {
        Group.run([Task = std::move(Task)] { RunGuarded(Task); });
    }

  private:
    tbb::task_group Group;
};

FWorkerTasks& Pool()
{
    static FWorkerTasks Instance;
    return Instance;
}
} // namespace

bool IsInGameThread()
{
    return GameState().GameThreadId.load(std::memory_order_acquire) == std::this_thread::get_id();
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
