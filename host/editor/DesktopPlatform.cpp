#include "editor/DesktopPlatform.h"

#include "core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

DEFINE_LOG_CATEGORY_STATIC(LogDesktopPlatform, Log, All);

namespace
{
std::vector<std::string> Split(const std::string& Text, char Separator)
{
    std::vector<std::string> Parts;
    size_t Start = 0;
    while (true)
    {
        const size_t Hit = Text.find(Separator, Start);
        Parts.push_back(Text.substr(Start, Hit == std::string::npos ? std::string::npos : Hit - Start));
        if (Hit == std::string::npos)
        {
            return Parts;
        }
        Start = Hit + 1;
    }
}

std::string FindOnPath(const std::string& Program)
{
    const char* Path = std::getenv("PATH");
    for (const std::string& Folder : Split(Path ? Path : "", ':'))
    {
        if (Folder.empty())
        {
            continue;
        }
        const std::string Candidate = Folder + "/" + Program;
        if (access(Candidate.c_str(), X_OK) == 0)
        {
            return Candidate;
        }
    }
    return {};
}

// Runs the program with the arguments (no shell in between) and collects its standard output.
bool RunAndCapture(const std::string& Program, const std::vector<std::string>& Args, std::string& OutText,
                   int& OutStatus)
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
    {
        return false;
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    posix_spawn_file_actions_addclose(&Actions, Pipe[1]);

    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& Arg : Args)
    {
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    Argv.push_back(nullptr);

    pid_t Child = 0;
    const int Spawned = posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(Pipe[1]);
    if (Spawned != 0)
    {
        close(Pipe[0]);
        return false;
    }
    char Buffer[4096];
    ssize_t Read;
    while ((Read = read(Pipe[0], Buffer, sizeof Buffer)) != 0)
    {
        if (Read < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        OutText.append(Buffer, static_cast<size_t>(Read));
    }
    close(Pipe[0]);
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR)
    {
    }
    OutStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    return true;
}

class FZenityDesktopPlatform final : public IDesktopPlatform
{
  public:
    explicit FZenityDesktopPlatform(std::string InProgram) : Program(std::move(InProgram)) {}

    bool OpenFileDialog(const void*, const std::string& DialogTitle, const std::string& DefaultPath,
                        const std::string& DefaultFile, const std::string& FileTypes, uint32_t Flags,
                        std::vector<std::string>& OutFilenames) override
    {
        return Show(false, DialogTitle, DefaultPath, DefaultFile, FileTypes, Flags, OutFilenames);
    }

    bool SaveFileDialog(const void*, const std::string& DialogTitle, const std::string& DefaultPath,
                        const std::string& DefaultFile, const std::string& FileTypes, uint32_t Flags,
                        std::vector<std::string>& OutFilenames) override
    {
        return Show(true, DialogTitle, DefaultPath, DefaultFile, FileTypes, Flags, OutFilenames);
    }

  private:
    bool Show(bool bSave, const std::string& DialogTitle, const std::string& DefaultPath,
              const std::string& DefaultFile, const std::string& FileTypes, uint32_t Flags,
              std::vector<std::string>& OutFilenames)
    {
        std::string Output;
        int Status = -1;
        const auto Args =
            MakeZenityFileDialogArgs(bSave, DialogTitle, DefaultPath, DefaultFile, FileTypes, Flags);
        if (!RunAndCapture(Program, Args, Output, Status))
        {
            UE_LOG(LogDesktopPlatform, Warning, "Could not start %s", Program.c_str());
            return false;
        }
        if (Status != 0)
        {
            return false; // cancelled or closed
        }
        while (!Output.empty() && (Output.back() == '\n' || Output.back() == '\r'))
        {
            Output.pop_back();
        }
        OutFilenames.clear();
        for (const std::string& Name : Split(Output, '\n'))
        {
            if (!Name.empty())
            {
                OutFilenames.push_back(Name);
            }
        }
        return !OutFilenames.empty();
    }

    std::string Program;
};

std::shared_ptr<IDesktopPlatform>& PlatformOverride()
{
    static std::shared_ptr<IDesktopPlatform> Override;
    return Override;
}
} // namespace

std::vector<std::string> MakeZenityFileDialogArgs(bool bSave, const std::string& DialogTitle,
                                                  const std::string& DefaultPath,
                                                  const std::string& DefaultFile,
                                                  const std::string& FileTypes, uint32_t Flags)
{
    std::vector<std::string> Args = {"--file-selection", "--title=" + DialogTitle};
    if (bSave)
    {
        Args.push_back("--save");
        Args.push_back("--confirm-overwrite");
    }
    if (Flags & EFileDialogFlags::Multiple)
    {
        Args.push_back("--multiple");
        Args.push_back("--separator=\n");
    }
    std::string Start = DefaultPath;
    if (!Start.empty() && Start.back() != '/')
    {
        Start += '/';
    }
    Start += DefaultFile;
    if (!Start.empty())
    {
        Args.push_back("--filename=" + Start);
    }
    const std::vector<std::string> Parts =
        FileTypes.empty() ? std::vector<std::string>() : Split(FileTypes, '|');
    for (size_t Index = 0; Index + 1 < Parts.size(); Index += 2)
    {
        std::string Patterns;
        for (const std::string& Pattern : Split(Parts[Index + 1], ';'))
        {
            Patterns += (Patterns.empty() ? "" : " ") + Pattern;
        }
        Args.push_back("--file-filter=" + Parts[Index] + " | " + Patterns);
    }
    return Args;
}

bool FDesktopPlatformModule::IsDesktopAvailable()
{
    const char* X = std::getenv("DISPLAY");
    const char* Wayland = std::getenv("WAYLAND_DISPLAY");
    const bool bDisplay = (X && *X) || (Wayland && *Wayland);
    return bDisplay && !FindOnPath("zenity").empty();
}

void FDesktopPlatformModule::StartupModule()
{
    if (IsDesktopAvailable())
    {
        Platform = std::make_shared<FZenityDesktopPlatform>(FindOnPath("zenity"));
    }
}

void FDesktopPlatformModule::ShutdownModule()
{
    Platform.reset();
}

IDesktopPlatform* FDesktopPlatformModule::Get()
{
    if (PlatformOverride())
    {
        return PlatformOverride().get();
    }
    auto& Module = FModuleManager::LoadModuleChecked<FDesktopPlatformModule>("DesktopPlatform");
    return Module.GetPlatform();
}

void FDesktopPlatformModule::SetPlatformOverride(std::shared_ptr<IDesktopPlatform> Override)
{
    PlatformOverride() = std::move(Override);
}
