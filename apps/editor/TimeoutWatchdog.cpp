#include "TimeoutWatchdog.h"

#include <cstdio>
#include <cstdlib>

FTimeoutWatchdog::FTimeoutWatchdog(std::chrono::duration<double> Deadline, std::string Message)
{
    const auto Until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(Deadline) + Grace;
    Thread = std::thread(
        [this, Until, Message = std::move(Message)]()
        {
            std::unique_lock Lock(Mutex);
            if (Stopped.wait_until(Lock, Until, [this]() { return bStopped; }))
            {
                return;
            }
            // The game thread is stuck in one call: nothing can be shut down in order from here.
            std::fprintf(stderr, "editor: error: %s\n", Message.c_str());
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1);
        });
}

FTimeoutWatchdog::~FTimeoutWatchdog()
{
    {
        std::lock_guard Lock(Mutex);
        bStopped = true;
    }
    Stopped.notify_all();
    Thread.join();
}
