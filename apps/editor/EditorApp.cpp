#include "EditorApp.h"

#include "TimeoutWatchdog.h"

#include "assets/AssetFiles.h"
#include "core/App.h"
#include "core/AutomationTest.h"
#include "core/CoreDelegates.h"
#include "core/GameThread.h"
#include "core/Log.h"
#include "core/ModuleManager.h"
#include "core/Paths.h"
#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "editor/EditorModules.h"
#include "editor/PluginManager.h"
#include "editor/ProjectSettings.h"
#include "editor/SlateApplication.h"
#include "editor/TabManager.h"
#include "editor/TickableEditorObject.h"
#include "lidar/LidarPointCloudPlugin.h"
#include "object/Object.h"
#include "python/PythonScriptPlugin.h"
#include "render/RendererModule.h"
#include "viewportpicture/ViewportPictureModule.h"
#include "web/SWebBrowser.h"
#include "web/WebBrowserModule.h"
#include "world/World.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace fs = std::filesystem;

DEFINE_LOG_CATEGORY_STATIC(LogEditor, Log, All);

namespace
{
constexpr const char* ProductPluginName = "Tarvix";
constexpr const char* OpenStudioCommand = "Tarvix.OpenStudio";
constexpr const char* PythonModuleName = "PythonScriptPlugin";
constexpr const char* PluginsDirVariable = "TARVIX_PLUGINS_DIR";
constexpr const char* PageScriptCommand = "Editor.RunPageScript";
constexpr std::chrono::milliseconds TickInterval(16);

// Engine modules every editor session starts with, before any plug-in module.
const char* const EngineModules[] = {"ToolMenus",  "LevelEditor", "WorkspaceMenuStructure", "DesktopPlatform",
                                     "WebBrowser", "Renderer",    "ViewportPicture",        "ContentBrowser"};

std::atomic<bool> GInterrupted{false};

extern "C" void OnInterrupt(int)
{
    GInterrupted = true;
}

void PrintError(const std::string& Message)
{
    std::fprintf(stderr, "editor: error: %s\n", Message.c_str());
}

std::string SecondsText(double Seconds)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%g", Seconds);
    return Text;
}

std::string ExecutableDir(const std::string& ExecutablePath)
{
    std::error_code Error;
    fs::path Self = fs::read_symlink("/proc/self/exe", Error);
    if (Error)
    {
        Self = fs::absolute(ExecutablePath, Error);
    }
    return Self.parent_path().string();
}

// True when the folder holds at least one plug-in ("<Folder>/<Plugin>/<Plugin>.uplugin").
bool HoldsPlugins(const fs::path& Folder)
{
    std::error_code Error;
    for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const fs::path Name = It->path().filename();
        if (fs::is_regular_file(It->path() / Name.string().append(".uplugin"), Error))
        {
            return true;
        }
    }
    return false;
}

// The repository's Plugins folder: TARVIX_PLUGINS_DIR, else the nearest "Plugins" folder with a
// plug-in above the program (a build tree stages its plug-ins in <build>/Plugins, beside <build>/bin),
// else the staged plug-ins of the tree the program was built in.
std::string RepositoryPluginsDir(const std::string& ExecutablePath)
{
    if (const char* FromEnvironment = std::getenv(PluginsDirVariable); FromEnvironment && *FromEnvironment)
    {
        return FPaths::ConvertRelativePathToFull(FromEnvironment);
    }
    std::error_code Error;
    for (fs::path Folder = ExecutableDir(ExecutablePath); !Folder.empty(); Folder = Folder.parent_path())
    {
        if (HoldsPlugins(Folder / "Plugins"))
        {
            return (Folder / "Plugins").string();
        }
        if (Folder == Folder.root_path())
        {
            break;
        }
    }
#ifdef TARVIX_BUILD_PLUGINS_DIR
    if (fs::is_directory(TARVIX_BUILD_PLUGINS_DIR, Error))
    {
        return TARVIX_BUILD_PLUGINS_DIR;
    }
#endif
    return {};
}

// The project's name: its descriptor's name when it has one, else its folder's.
std::string ProjectName(const fs::path& ProjectDir)
{
    std::error_code Error;
    for (fs::directory_iterator It(ProjectDir, Error), End; !Error && It != End; It.increment(Error))
    {
        if (It->path().extension() == ".uproject")
        {
            return It->path().stem().string();
        }
    }
    const std::string Name = ProjectDir.filename().string();
    return Name.empty() ? std::string("Editor") : Name;
}

// A word for the Python plug-in's file runner: quoted so spaces stay inside the path.
std::string QuoteForCommandLine(const std::string& Path)
{
    const char Quote = Path.find('"') == std::string::npos ? '"' : '\'';
    return Quote + Path + Quote;
}

// Per-frame work of the editor session, ticked by the engine while it exists.
class FSessionFrameWork : public FTickableEditorObject
{
  public:
    explicit FSessionFrameWork(std::function<void()> InWork) : Work(std::move(InWork)) {}
    void Tick(float) override { Work(); }

  private:
    std::function<void()> Work;
};

class FEditorSession
{
  public:
    explicit FEditorSession(const FEditorOptions& InOptions) : Options(InOptions) {}

    // Returns the exit status.
    int Run(const std::string& ExecutablePath)
    {
        Started = std::chrono::steady_clock::now();
        std::optional<FTimeoutWatchdog> Watchdog;
        if (Options.TimeoutSeconds)
        {
            Watchdog.emplace(std::chrono::duration<double>(*Options.TimeoutSeconds),
                             "timed out after " + SecondsText(*Options.TimeoutSeconds) +
                                 " s while a script, a command, a load or an import was still running");
        }
        int Status = Boot(ExecutablePath);
        if (Status == 0)
        {
            // A failed request still lets queued work and tick callbacks finish before the editor exits.
            Status = RunRequests();
            const int TickStatus = Tick();
            Status = Status != 0 ? Status : TickStatus;
        }
        if (bTimedOut)
        {
            Watchdog.reset(); // the frame loop said so; shutting down may take its time
        }
        Shutdown();
        return Status;
    }

  private:
    int Boot(const std::string& ExecutablePath)
    {
        std::error_code Error;
        const fs::path ProjectDir = fs::absolute(Options.ProjectDir, Error).lexically_normal();
        if (Error || !fs::is_directory(ProjectDir, Error))
        {
            PrintError("project folder '" + Options.ProjectDir + "' does not exist");
            return 2;
        }
        if (!Options.PythonFile.empty() && !fs::is_regular_file(Options.PythonFile, Error))
        {
            PrintError("Python script '" + Options.PythonFile + "' does not exist");
            return 2;
        }

        FGameThread::BindCurrentThread();
        FPaths::SetProjectDir(ProjectDir.string());
        FApp::SetProjectName(ProjectName(ProjectDir));
        const std::string LogFile = FPaths::Combine(FPaths::ProjectLogDir(), FApp::GetProjectName() + ".log");
        if (!FLog::SetLogFile(LogFile))
        {
            std::fprintf(stderr, "editor: warning: cannot write the log file %s\n", LogFile.c_str());
        }
        if (Options.UntilLog)
        {
            const std::string Wanted = *Options.UntilLog;
            LogSink = FLog::AddSink(
                [this, Wanted](const FLogCategory& Category, ELogVerbosity Verbosity,
                               const std::string& Message)
                {
                    if (!bLogSeen &&
                        (Message.find(Wanted) != std::string::npos ||
                         FLog::FormatLine(Category, Verbosity, Message).find(Wanted) != std::string::npos))
                    {
                        bLogSeen = true;
                    }
                });
        }
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);

        FSlateApplication::Create();
        CreateEditorEngine();

        RegisterEditorModules();
        RegisterWebBrowserModule();
        RegisterRendererModule();
        RegisterLidarPointCloudPlugin();
        RegisterViewportPictureModule();
        ConfigureBrowser();
        if (!Options.bNoPython)
        {
            RegisterPythonScriptPluginModule();
        }
        for (const char* Name : EngineModules)
        {
            FModuleManager::Get().LoadModule(Name);
        }

        // Plug-ins: the project's first, then the repository's.
        const std::string RepositoryPlugins = RepositoryPluginsDir(ExecutablePath);
        std::vector<std::string> PluginFolders = {
            FPaths::ConvertRelativePathToFull(FPaths::ProjectPluginsDir())};
        if (!RepositoryPlugins.empty())
        {
            PluginFolders.push_back(RepositoryPlugins);
        }
        for (const std::string& Problem : IPluginManager::Get().DiscoverPlugins(PluginFolders))
        {
            UE_LOG(LogEditor, Warning, "%s", Problem.c_str());
        }
        if (!IPluginManager::Get().FindPlugin(ProductPluginName))
        {
            std::string Searched;
            for (const std::string& Folder : PluginFolders)
            {
                Searched += (Searched.empty() ? "" : ", ") + Folder;
            }
            PrintError(std::string("plug-in '") + ProductPluginName + "' not found (searched " + Searched +
                       "); set " + PluginsDirVariable + " to the repository's Plugins folder");
            return 2;
        }

        if (!Options.bNoPython)
        {
            Python = dynamic_cast<IPythonScriptPlugin*>(FModuleManager::Get().LoadModule(PythonModuleName));
            if (!Python || !Python->IsPythonAvailable())
            {
                if (!Options.PythonFile.empty())
                {
                    PrintError("the Python plug-in is not available, so " + Options.PythonFile +
                               " cannot run");
                    return 2;
                }
                UE_LOG(LogEditor, Warning,
                       "The Python plug-in is not available; page actions get the fallback answer.");
            }
            if (Python)
            {
                for (const std::string& Path : IPluginManager::Get().GetPythonPaths())
                {
                    Python->AddSysPath(Path);
                }
                const std::string ProjectPython = FPaths::Combine(FPaths::ProjectContentDir(), "Python");
                if (FPaths::DirectoryExists(ProjectPython))
                {
                    Python->AddSysPath(ProjectPython);
                }
                PyCommand = IConsoleManager::Get().RegisterConsoleCommandWithLine(
                    "py", "Runs a Python statement: py <statement>",
                    [this](const std::string& Statement) { bLastPythonOk = RunPythonStatement(Statement); });
            }
        }

        for (const auto& Plugin : IPluginManager::Get().GetDiscoveredPlugins())
        {
            std::string LoadError;
            if (!IPluginManager::Get().LoadPluginModules(*Plugin, LoadError))
            {
                PrintError(LoadError);
                return 2;
            }
            for (const FPluginModuleDescriptor& Module : Plugin->GetModules())
            {
                PluginModules.push_back(Module.Name);
            }
        }

        PageScriptObject = IConsoleManager::Get().RegisterConsoleCommandWithLine(
            PageScriptCommand,
            "Runs JavaScript in the page of every open tab once it has loaded: Editor.RunPageScript <script>",
            [this](const std::string& Script) { PendingPageScripts.push_back(Script); });

        FireOnPostEngineInit();
        FAssetFiles::InstallLoader();
        OpenStartupLevel();
        UE_LOG(LogEditor, Log, "Editor ready: project %s", ProjectDir.string().c_str());
        return 0;
    }

    // The level the project names in Config/DefaultEngine.ini, else an empty one; a level that cannot load is
    // reported and an empty level opens instead, so the editor is always usable.
    void OpenStartupLevel()
    {
        const std::string Package = FProjectSettings::EditorStartupMapPackage();
        if (!Package.empty())
        {
            std::string Error;
            if (GEditor->LoadMap(Package, Error))
            {
                UE_LOG(LogEditor, Log, "Opened level %s (%zu actors)", Package.c_str(),
                       GEditor->GetEditorWorld()->GetActors().size());
                return;
            }
            UE_LOG(LogEditor, Error, "The start-up level %s could not be opened: %s", Package.c_str(),
                   Error.c_str());
        }
        GEditor->NewMap("Untitled");
        UE_LOG(LogEditor, Log, "Opened an empty level%s",
               Package.empty() ? " (the project names no start-up level)" : "");
    }

    void ConfigureBrowser()
    {
        const char* Display = std::getenv("DISPLAY");
        const bool bDesktop = Display && *Display;
        if (Options.bWindow && !bDesktop)
        {
            std::fprintf(stderr, "editor: warning: --window needs a display (DISPLAY is not set); the "
                                 "browser runs headless\n");
        }
        FWebBrowserModule::SetHeadless(!(Options.bWindow && bDesktop));
    }

    bool RunPythonStatement(const std::string& Statement)
    {
        if (!Python || !Python->IsPythonAvailable())
        {
            UE_LOG(LogEditor, Error, "Python is not available.");
            return false;
        }
        FPythonCommandEx Command;
        Command.Command = Statement;
        Command.ExecutionMode = EPythonCommandExecutionMode::ExecuteStatement;
        return Python->ExecPythonCommandEx(Command);
    }

    // A console command, or "py <statement>"; false when it is unknown, the statement raised or an automation
    // run it started failed.
    bool RunCommandLine(const std::string& Line)
    {
        bLastPythonOk = true;
        const int FailedRunsBefore = FAutomationTestFramework::Get().GetNumFailedRuns();
        if (!IConsoleManager::Get().ExecuteCommandLine(Line))
        {
            return false;
        }
        return bLastPythonOk && FAutomationTestFramework::Get().GetNumFailedRuns() == FailedRunsBefore;
    }

    int RunRequests()
    {
        int Status = 0;
        if (Options.bStudio && !RunCommandLine(OpenStudioCommand))
        {
            PrintError(std::string("the console command ") + OpenStudioCommand + " failed");
            Status = 1;
        }
        for (const std::string& Line : Options.Commands)
        {
            if (!RunCommandLine(Line))
            {
                PrintError("the command '" + Line + "' failed");
                Status = 1;
            }
        }
        if (!Options.PythonFile.empty())
        {
            FPythonCommandEx Command;
            Command.Command = QuoteForCommandLine(FPaths::ConvertRelativePathToFull(Options.PythonFile));
            Command.ExecutionMode = EPythonCommandExecutionMode::ExecuteFile;
            const bool bOk = Python->ExecPythonCommandEx(Command);
            const int ScriptStatus = Command.ExitCode.value_or(bOk ? 0 : 1);
            if (ScriptStatus != 0)
            {
                Status = ScriptStatus;
                UE_LOG(LogEditor, Error, "%s ended with status %d", Options.PythonFile.c_str(), ScriptStatus);
            }
        }
        return Status;
    }

    int CountTickCallbacks()
    {
        if (!Python || !Python->IsPythonAvailable() || bTickCountBroken)
        {
            return 0;
        }
        FPythonCommandEx Count;
        Count.Command = "len(__import__('unreal')._pre_tick._callbacks) + "
                        "len(__import__('unreal')._post_tick._callbacks)";
        Count.ExecutionMode = EPythonCommandExecutionMode::EvaluateStatement;
        if (!Python->ExecPythonCommandEx(Count))
        {
            bTickCountBroken = true;
            return 0;
        }
        return std::atoi(Count.CommandResult.c_str());
    }

    // Hands the waiting page scripts to every open tab whose page has loaded; a script waits while
    // some open page is still loading.
    void RunPendingPageScripts()
    {
        if (PendingPageScripts.empty())
        {
            return;
        }
        std::vector<std::shared_ptr<SWebBrowser>> Views;
        for (const std::string& TabId : FGlobalTabmanager::Get()->GetOpenTabIds())
        {
            const auto Tab = FGlobalTabmanager::Get()->FindExistingLiveTab(TabId);
            if (auto View = std::dynamic_pointer_cast<SWebBrowser>(Tab ? Tab->GetContent() : nullptr))
            {
                if (!View->IsLoaded())
                {
                    return;
                }
                Views.push_back(std::move(View));
            }
        }
        if (Views.empty())
        {
            UE_LOG(LogEditor, Warning, "%s: no page is open; %d script(s) dropped", PageScriptCommand,
                   static_cast<int>(PendingPageScripts.size()));
            PendingPageScripts.clear();
            return;
        }
        for (const std::string& Script : PendingPageScripts)
        {
            for (const auto& View : Views)
            {
                View->ExecuteJavascript(Script);
            }
        }
        PendingPageScripts.clear();
    }

    bool IsIdle()
    {
        return FGameThread::NumQueuedTasks() == 0 && PendingPageScripts.empty() && CountTickCallbacks() == 0;
    }

    // Reads what is typed at the prompt, without blocking the ticks.
    void ServePrompt(std::chrono::milliseconds Wait)
    {
        if (bPromptNeedsPrint)
        {
            std::fputs("editor> ", stdout);
            std::fflush(stdout);
            bPromptNeedsPrint = false;
        }
        pollfd Input{STDIN_FILENO, POLLIN, 0};
        if (poll(&Input, 1, static_cast<int>(Wait.count())) <= 0)
        {
            return;
        }
        char Buffer[4096];
        const ssize_t Read = read(STDIN_FILENO, Buffer, sizeof Buffer);
        if (Read <= 0)
        {
            bQuit = true; // end of input
            std::fputc('\n', stdout);
            return;
        }
        PromptBuffer.append(Buffer, static_cast<size_t>(Read));
        size_t LineEnd;
        while (!bQuit && (LineEnd = PromptBuffer.find('\n')) != std::string::npos)
        {
            std::string Line = PromptBuffer.substr(0, LineEnd);
            PromptBuffer.erase(0, LineEnd + 1);
            while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' '))
            {
                Line.pop_back();
            }
            const size_t Start = Line.find_first_not_of(' ');
            Line = Start == std::string::npos ? std::string() : Line.substr(Start);
            if (Line == "quit" || Line == "exit")
            {
                bQuit = true;
            }
            else if (Line == "help")
            {
                std::puts("Commands: help, quit, py <statement>, and these console commands:");
                for (const std::string& Entry : IConsoleManager::Get().GetHelpListing())
                {
                    std::printf("  %s\n", Entry.c_str());
                }
            }
            else if (!Line.empty())
            {
                RunCommandLine(Line);
            }
            bPromptNeedsPrint = true;
        }
    }

    // A tab whose page the browser closed (its window was closed) closes with it, as the editor's tab and
    // its web view are one window.
    void CloseTabsOfClosedPages()
    {
        for (const std::string& TabId : FGlobalTabmanager::Get()->GetOpenTabIds())
        {
            const auto Tab = FGlobalTabmanager::Get()->FindExistingLiveTab(TabId);
            const auto View = std::dynamic_pointer_cast<SWebBrowser>(Tab ? Tab->GetContent() : nullptr);
            if (View && View->WasPageClosedByBrowser())
            {
                UE_LOG(LogEditor, Log, "The window of tab %s was closed; the tab closes.", TabId.c_str());
                FGlobalTabmanager::Get()->CloseTab(TabId);
            }
        }
    }

    int Tick()
    {
        const bool bTerminal = isatty(STDIN_FILENO) != 0;
        // A Studio shown in a window of its own is there to be used: it stays until it is closed, with or
        // without a terminal.
        const bool bWindowShown = !FWebBrowserModule::IsHeadless();
        const bool bStudioUntilClosed = Options.bStudio && !Options.UntilLog && (bTerminal || bWindowShown);
        const bool bPrompt =
            bTerminal && !Options.UntilLog && (Options.HasNothingToRun() || bStudioUntilClosed);
        if (bStudioUntilClosed)
        {
            std::puts(bWindowShown
                          ? (bTerminal
                                 ? "The Studio is open; close its window, type quit or press Ctrl-C to stop."
                                 : "The Studio is open; close its window or send SIGINT or SIGTERM to stop.")
                          : "The Studio is open; close its tab, type quit or press Ctrl-C to stop.");
            std::fflush(stdout);
        }
        // The session's own per-frame work (page scripts, tabs whose window closed) runs in the engine's
        // frame.
        FSessionFrameWork FrameWork(
            [this]
            {
                RunPendingPageScripts();
                CloseTabsOfClosedPages();
            });
        const auto Start = Started;
        auto Last = std::chrono::steady_clock::now();
        while (true)
        {
            const auto Now = std::chrono::steady_clock::now();
            GEditor->Tick(std::chrono::duration<float>(Now - Last).count());
            Last = Now;

            if (GInterrupted)
            {
                std::fputs("\n", stdout);
                return bStudioUntilClosed || bPrompt ? 0 : 130;
            }
            if (bQuit)
            {
                return 0;
            }
            if (Options.UntilLog)
            {
                if (bLogSeen && IsIdle())
                {
                    return 0;
                }
            }
            else if (bStudioUntilClosed)
            {
                if (FGlobalTabmanager::Get()->GetOpenTabIds().empty())
                {
                    return 0;
                }
            }
            else if (!bPrompt && IsIdle())
            {
                return 0;
            }
            if (Options.TimeoutSeconds &&
                std::chrono::duration<double>(Now - Start).count() >= *Options.TimeoutSeconds)
            {
                bTimedOut = true;
                PrintError("timed out after " + SecondsText(*Options.TimeoutSeconds) + " s" +
                           (Options.UntilLog
                                ? " waiting for a log line containing '" + *Options.UntilLog + "'"
                                : std::string()));
                return 1;
            }
            if (bPrompt)
            {
                ServePrompt(TickInterval);
            }
            else
            {
                FGameThread::WaitForTasks(TickInterval);
            }
        }
    }

    void Shutdown()
    {
        // Windows close first: the web views and their handlers go before the module's code does.
        FGlobalTabmanager::Get()->CloseAllTabs();
        for (int Round = 0; Round < 8 && FGameThread::PumpTasks() > 0; ++Round)
        {
        }
        FCoreDelegates::OnEnginePreExit.Broadcast();
        // Plug-in modules shut down in reverse load order (ShutdownModule, then their library closes).
        for (auto It = PluginModules.rbegin(); It != PluginModules.rend(); ++It)
        {
            FModuleManager::Get().UnloadModule(*It);
        }
        PendingPageScripts.clear();
        if (PageScriptObject)
        {
            IConsoleManager::Get().UnregisterConsoleObject(PageScriptObject, false);
            PageScriptObject = nullptr;
        }
        if (PyCommand)
        {
            IConsoleManager::Get().UnregisterConsoleObject(PyCommand, false);
            PyCommand = nullptr;
        }
        FModuleManager::Get().ShutdownAll();
        FSlateApplication::Shutdown();
        DestroyEditorEngine();
        if (LogSink)
        {
            FLog::RemoveSink(*LogSink);
        }
        FLog::SetLogFile("");
    }

    const FEditorOptions& Options;
    IPythonScriptPlugin* Python = nullptr;
    IConsoleObject* PyCommand = nullptr;
    IConsoleObject* PageScriptObject = nullptr;
    std::vector<std::string> PendingPageScripts;
    std::vector<std::string> PluginModules;
    std::optional<int> LogSink;
    std::atomic<bool> bLogSeen{false};
    std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();
    bool bTimedOut = false;
    bool bLastPythonOk = true;
    bool bTickCountBroken = false;
    bool bQuit = false;
    bool bPromptNeedsPrint = true;
    std::string PromptBuffer;
};
} // namespace

int RunEditor(const FEditorOptions& Options, const std::string& ExecutablePath)
{
    FEditorSession Session(Options);
    return Session.Run(ExecutablePath);
}
