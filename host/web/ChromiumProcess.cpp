#include "web/ChromiumProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// The browser expects its DevTools pipe on these descriptors.
constexpr int BrowserReadsFd = 3;
constexpr int BrowserWritesFd = 4;
// Our descriptors are moved above this so that they never sit on 3 or 4 when the child is set up.
constexpr int FirstHighFd = 10;

int MoveHigh(int Fd)
{
    if (Fd < 0)
    {
        return Fd;
    }
    const int High = ::fcntl(Fd, F_DUPFD_CLOEXEC, FirstHighFd);
    ::close(Fd);
    return High;
}

void CloseFd(int& Fd)
{
    if (Fd >= 0)
    {
        ::close(Fd);
        Fd = -1;
    }
}

// A connected pair of stream sockets with close-on-exec set, both above FirstHighFd.
bool MakePair(int& OutA, int& OutB)
{
    int Pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) != 0)
    {
        return false;
    }
    OutA = MoveHigh(Pair[0]);
    OutB = MoveHigh(Pair[1]);
    return OutA >= 0 && OutB >= 0;
}
} // namespace

FChromiumProcess::~FChromiumProcess()
{
    Terminate();
    RemoveProfileDir();
}

std::string FChromiumProcess::CreateProfileDir(std::string& OutError)
{
    std::error_code Error;
    std::filesystem::path Base = std::filesystem::temp_directory_path(Error);
    if (Error)
    {
        Base = "/tmp";
    }
    std::string Template = (Base / "tarvix-browser-XXXXXX").string();
    if (!::mkdtemp(Template.data()))
    {
        OutError = "cannot create a browser profile folder in " + Base.string() + ": " + std::strerror(errno);
        return "";
    }
    return Template;
}

bool FChromiumProcess::Launch(const std::string& Executable, const std::vector<std::string>& Arguments,
                              bool bShowOutput, std::string& OutError)
{
    if (::access(Executable.c_str(), X_OK) != 0)
    {
        OutError = "the browser executable " + Executable +
                   " was not found (install chromium or set TARVIX_CHROMIUM)";
        return false;
    }

    int ToBrowser = -1;   // our end: we write commands
    int BrowserIn = -1;   // becomes the browser's descriptor 3
    int FromBrowser = -1; // our end: we read messages
    int BrowserOut = -1;  // becomes the browser's descriptor 4
    if (!MakePair(ToBrowser, BrowserIn) || !MakePair(FromBrowser, BrowserOut))
    {
        OutError = std::string("cannot create the DevTools pipe: ") + std::strerror(errno);
        CloseFd(ToBrowser);
        CloseFd(BrowserIn);
        CloseFd(FromBrowser);
        CloseFd(BrowserOut);
        return false;
    }

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, BrowserIn, BrowserReadsFd);
    posix_spawn_file_actions_adddup2(&Actions, BrowserOut, BrowserWritesFd);
    posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!bShowOutput)
    {
        posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Nothing else of ours leaks into the browser.
    posix_spawn_file_actions_addclosefrom_np(&Actions, BrowserWritesFd + 1);

    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t Defaults;
    sigemptyset(&Defaults);
    for (const int Signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
    {
        sigaddset(&Defaults, Signal);
    }
    sigset_t Unblocked;
    sigemptyset(&Unblocked);
    posix_spawnattr_setsigdefault(&Attributes, &Defaults);
    posix_spawnattr_setsigmask(&Attributes, &Unblocked);
    posix_spawnattr_setpgroup(&Attributes, 0);
    posix_spawnattr_setflags(&Attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(Executable.c_str()));
    for (const std::string& Argument : Arguments)
    {
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    }
    Argv.push_back(nullptr);

    pid_t Child = -1;
    const int Result = ::posix_spawn(&Child, Executable.c_str(), &Actions, &Attributes, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attributes);
    CloseFd(BrowserIn);
    CloseFd(BrowserOut);
    if (Result != 0)
    {
        OutError = "cannot start " + Executable + ": " + std::strerror(Result);
        CloseFd(ToBrowser);
        CloseFd(FromBrowser);
        return false;
    }
    Pid = Child;
    WriteFd = ToBrowser;
    ReadFd = FromBrowser;
    return true;
}

bool FChromiumProcess::WaitForExit(int TimeoutMs)
{
    if (Pid <= 0)
    {
        return true;
    }
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;)
    {
        // WNOWAIT leaves the browser unreaped, so its process group cannot be reused before Terminate ends
        // it.
        siginfo_t Info{};
        const int Result = ::waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT);
        if ((Result == 0 && Info.si_pid == Pid) || (Result < 0 && errno == ECHILD))
        {
            // ECHILD: the process was reaped already (a program that ignores SIGCHLD has its children
            // reaped).
            return true;
        }
        if (std::chrono::steady_clock::now() >= Deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FChromiumProcess::Terminate()
{
    if (Pid > 0)
    {
        // The browser leads its own group: this ends it and every helper it left behind.
        ::kill(-Pid, SIGKILL);
        ::kill(Pid, SIGKILL);
        int Status = 0;
        while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR)
        {
        }
        Pid = -1;
    }
    if (WriteFd >= 0)
    {
        ::shutdown(WriteFd, SHUT_RDWR);
    }
    if (ReadFd >= 0)
    {
        ::shutdown(ReadFd, SHUT_RDWR);
    }
}

void FChromiumProcess::RemoveProfileDir()
{
    CloseFd(WriteFd);
    CloseFd(ReadFd);
    if (!ProfileDir.empty())
    {
        std::error_code Error;
        std::filesystem::remove_all(ProfileDir, Error);
        ProfileDir.clear();
    }
}
