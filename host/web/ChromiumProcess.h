#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// One Chromium process with its DevTools pipe (the browser reads commands on its descriptor 3 and writes
// messages on its descriptor 4) and a throwaway profile folder. The process runs in a process group of its
// own, so that closing it also ends its helper processes.
class FChromiumProcess
{
  public:
    FChromiumProcess() = default;
    FChromiumProcess(const FChromiumProcess&) = delete;
    FChromiumProcess& operator=(const FChromiumProcess&) = delete;
    ~FChromiumProcess();

    // Starts Executable with Arguments in a process group of its own, its output silenced unless bShowOutput.
    // False with a message when it cannot start.
    bool Launch(const std::string& Executable, const std::vector<std::string>& Arguments, bool bShowOutput,
                std::string& OutError);

    // A fresh temporary folder for the browser profile; "" (with a message) when none can be made.
    static std::string CreateProfileDir(std::string& OutError);

    // Our ends of the pipe: commands go to WriteFd, messages come from ReadFd (sockets, so a write to a
    // browser that is gone fails instead of raising SIGPIPE).
    int GetWriteFd() const { return WriteFd; }
    int GetReadFd() const { return ReadFd; }
    pid_t GetPid() const { return Pid; }
    bool IsRunning() const { return Pid > 0; }

    // Waits up to TimeoutMs for the browser to exit by itself; true when it has.
    bool WaitForExit(int TimeoutMs);

    // Ends the process group (killing what is left), reaps the browser and closes our ends of the pipe.
    void Terminate();

    // The profile folder (from CreateProfileDir) this process owns: RemoveProfileDir deletes it, once the
    // process is gone and nothing reads the pipe any more (it also closes our ends of the pipe).
    void TakeProfileDir(std::string Dir) { ProfileDir = std::move(Dir); }
    void RemoveProfileDir();

  private:
    pid_t Pid = -1;
    int WriteFd = -1;
    int ReadFd = -1;
    std::string ProfileDir;
};
