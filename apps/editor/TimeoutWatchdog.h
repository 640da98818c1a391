#pragma once

// The editor's --timeout while the game thread is busy: a script, a level load or an import that does not
// return never reaches the frame loop's own check, so a watchdog thread ends the program once the deadline
// (plus a short grace, so the frame loop reports an idle timeout itself) has passed.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class FTimeoutWatchdog
{
  public:
    // Message is printed as the editor's error when the watchdog fires; the program then exits with 1.
    FTimeoutWatchdog(std::chrono::duration<double> Deadline, std::string Message);
    ~FTimeoutWatchdog();

    FTimeoutWatchdog(const FTimeoutWatchdog&) = delete;
    FTimeoutWatchdog& operator=(const FTimeoutWatchdog&) = delete;

    static constexpr std::chrono::milliseconds Grace{500};

  private:
    std::mutex Mutex;
    std::condition_variable Stopped;
    bool bStopped = false;
    std::thread Thread;
};
