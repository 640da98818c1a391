#pragma once

#include <chrono>
#include <functional>

// True on the game thread: the thread that loaded the host, or the one that called
// FGameThread::BindCurrentThread.
bool IsInGameThread();

enum class ENamedThreads
{
    GameThread,
    AnyThread
};

// Queues a task. GameThread tasks run one at a time, in queue order, when the game thread pumps; AnyThread
// tasks run on the engine's worker threads (oneTBB's pool, which ParallelFor shares). Thread-safe. An
// exception escaping a task is logged and dropped.
void AsyncTask(ENamedThreads Thread, std::function<void()> Task);

namespace FGameThread
{
// The calling thread becomes the game thread.
void BindCurrentThread();

// Game thread only: runs the tasks queued before the call (tasks they queue wait for the next pump) and
// returns how many ran. Returns 0 off the game thread.
int PumpTasks();

// Waits up to Timeout for a game-thread task to be queued; true when one is waiting.
bool WaitForTasks(std::chrono::milliseconds Timeout);

// Number of game-thread tasks waiting.
int NumQueuedTasks();

// Runs Task on the game thread and waits for it: directly when already there, otherwise queued (the game
// thread must be pumping, or the caller waits until it does).
void RunOnGameThreadAndWait(std::function<void()> Task);
} // namespace FGameThread
