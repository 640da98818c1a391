#include "python/PythonScriptPlugin.h"

#include "core/GameThread.h"
#include "core/Paths.h"
#include "core/Ticker.h"
#include "python/PythonStubCommand.h"
#include "python/UnrealModuleSource.h"

#include <thread>

#include <pybind11/embed.h>

namespace py = pybind11;

FLogCategory LogPython("LogPython", ELogVerbosity::Log);

namespace
{
const char* const ModuleName = "PythonScriptPlugin";

// Splits "script.py arg 'two words'" into words; quotes group, backslashes are kept as they are.
std::vector<std::string> SplitCommandLine(const std::string& Command)
{
    std::vector<std::string> Words;
    std::string Word;
    bool bInWord = false;
    char Quote = 0;
    for (const char C : Command)
    {
        if (Quote)
        {
            if (C == Quote)
            {
                Quote = 0;
            }
            else
            {
                Word += C;
            }
        }
        else if (C == '"' || C == '\'')
        {
            Quote = C;
            bInWord = true;
        }
        else if (C == ' ' || C == '\t')
        {
            if (bInWord)
            {
                Words.push_back(Word);
                Word.clear();
                bInWord = false;
            }
        }
        else
        {
            Word += C;
            bInWord = true;
        }
    }
    if (bInWord)
    {
        Words.push_back(Word);
    }
    return Words;
}

bool EndsWithPy(const std::string& Path)
{
    if (Path.size() < 3)
    {
        return false;
    }
    std::string Tail = Path.substr(Path.size() - 3);
    for (char& C : Tail)
    {
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    }
    return Tail == ".py";
}

// A command naming an existing .py file (first word, possibly quoted) runs that file.
bool ParseFileCommand(const std::string& Command, std::vector<std::string>& OutArgv)
{
    if (Command.find('\n') != std::string::npos)
    {
        return false;
    }
    std::vector<std::string> Words = SplitCommandLine(Command);
    if (Words.empty() || !EndsWithPy(Words[0]) || !FPaths::FileExists(Words[0]))
    {
        return false;
    }
    Words[0] = FPaths::ConvertRelativePathToFull(Words[0]);
    OutArgv = std::move(Words);
    return true;
}

class FPythonScriptPlugin final : public IPythonScriptPlugin
{
  public:
    void StartupModule() override
    {
        if (Py_IsInitialized())
        {
            UE_LOG(LogPython, Error,
                   "Python is already running in this process; the plug-in stays unavailable.");
            return;
        }
        // Paths and files are UTF-8 whatever the process's locale, as the editor's own text is.
        PyPreConfig PreConfig;
        PyPreConfig_InitIsolatedConfig(&PreConfig);
        PreConfig.utf8_mode = 1;
        if (const PyStatus Status = Py_PreInitialize(&PreConfig); PyStatus_Exception(Status))
        {
            UE_LOG(LogPython, Error, "Python could not start: %s", Status.err_msg ? Status.err_msg : "");
            return;
        }
        PyConfig Config;
        PyConfig_InitIsolatedConfig(&Config);
        Config.install_signal_handlers = 0; // the editor owns the process's signals
        Config.write_bytecode = 0;          // no __pycache__ folders beside the project's scripts
        Config.parse_argv = 0;
        // Paths are computed from Debian's interpreter, so its standard library and dist-packages are found.
        PyConfig_SetBytesString(&Config, &Config.program_name, TARVIX_PYTHON_EXECUTABLE);
        try
        {
            py::initialize_interpreter(&Config, 0, nullptr, false);
        }
        catch (const std::exception& Error)
        {
            UE_LOG(LogPython, Error, "Python could not start: %s", Error.what());
            return;
        }
        try
        {
            py::module_ Types = py::module_::import("types");
            py::module_ Sys = py::module_::import("sys");
            py::object Unreal = Types.attr("ModuleType")("unreal");
            py::dict Globals = Unreal.attr("__dict__");
            py::module_ Builtins = py::module_::import("builtins");
            Builtins.attr("exec")(Builtins.attr("compile")(UnrealModuleSource, "<unreal>", "exec"), Globals);
            Sys.attr("modules")["unreal"] = Unreal;
            py::object Stub = Types.attr("ModuleType")("_unreal_stub");
            Builtins.attr("exec")(Builtins.attr("compile")(UnrealStubSource, "<_unreal_stub>", "exec"),
                                  Stub.attr("__dict__"));
            Sys.attr("modules")["_unreal_stub"] = Stub;
            py::module_::import("__main__").attr("unreal") = Unreal; // ready at the console prompt
            Sys.attr("stdout") = Unreal.attr("_LogStream")(2);
            Sys.attr("stderr") = Unreal.attr("_LogStream")(0);
            py::list Argv;
            Argv.append("");
            Sys.attr("argv") = Argv;
            for (const std::string& Path : PendingSysPaths)
            {
                AppendSysPath(Path);
            }
            PendingSysPaths.clear();
            UE_LOG(LogPython, Log, "Python %s", PY_VERSION);
        }
        catch (const py::error_already_set& Error)
        {
            UE_LOG(LogPython, Error, "The unreal module could not be set up: %s", Error.what());
        }
        SavedThread = PyEval_SaveThread(); // other threads may take the GIL between commands
        bAvailable = true;
        StubCommand.Register();
        // The engine's frame runs the scripts' tick callbacks through the core ticker.
        TickHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda(
            [this](float DeltaSeconds)
            {
                Tick(DeltaSeconds);
                return true;
            }));
    }

    void ShutdownModule() override
    {
        StubCommand.Unregister();
        if (TickHandle.IsValid())
        {
            FTSTicker::RemoveTicker(TickHandle);
            TickHandle.Reset();
        }
        if (!SavedThread)
        {
            return;
        }
        bAvailable = false;
        PyEval_RestoreThread(SavedThread);
        SavedThread = nullptr;
        try
        {
            py::module_ Sys = py::module_::import("sys");
            Sys.attr("stdout").attr("flush")();
            Sys.attr("stderr").attr("flush")();
        }
        catch (const py::error_already_set&)
        {
        }
        py::finalize_interpreter();
    }

    bool IsPythonAvailable() const override { return bAvailable; }

    bool ExecPythonCommand(const std::string& Command) override
    {
        FPythonCommandEx Ex;
        Ex.Command = Command;
        return ExecPythonCommandEx(Ex);
    }

    bool ExecPythonCommandEx(FPythonCommandEx& Command) override
    {
        if (!IsInGameThread())
        {
            bool bResult = false;
            FGameThread::RunOnGameThreadAndWait([&] { bResult = ExecPythonCommandEx(Command); });
            return bResult;
        }
        if (!bAvailable)
        {
            UE_LOG(LogPython, Error, "Python is not available; the command did not run.");
            return false;
        }
        const std::thread::id Caller = std::this_thread::get_id();
        const int Sink = FLog::AddSink(
            [&Command, Caller](const FLogCategory& Category, ELogVerbosity Verbosity,
                               const std::string& Message)
            {
                if (&Category == &LogPython && std::this_thread::get_id() == Caller)
                {
                    const EPythonLogOutputType Type =
                        Verbosity <= ELogVerbosity::Error     ? EPythonLogOutputType::Error
                        : Verbosity == ELogVerbosity::Warning ? EPythonLogOutputType::Warning
                                                              : EPythonLogOutputType::Info;
                    Command.LogOutput.push_back({Type, Message});
                }
            });
        bool bOk = false;
        {
            py::gil_scoped_acquire Gil;
            bOk = Run(Command);
            FlushStreams();
        }
        FLog::RemoveSink(Sink);
        return bOk;
    }

    void AddSysPath(const std::string& Path) override
    {
        if (!bAvailable)
        {
            PendingSysPaths.push_back(Path);
            return;
        }
        py::gil_scoped_acquire Gil;
        AppendSysPath(Path);
    }

    void Tick(float DeltaSeconds)
    {
        if (!bAvailable)
        {
            return;
        }
        py::gil_scoped_acquire Gil;
        try
        {
            py::module_::import("unreal").attr("_tick")(DeltaSeconds);
        }
        catch (py::error_already_set& Error)
        {
            LogPythonError(Error);
        }
        FlushStreams();
    }

  private:
    static void AppendSysPath(const std::string& Path)
    {
        py::list SysPath = py::module_::import("sys").attr("path");
        const py::str Entry(Path);
        if (!SysPath.contains(Entry))
        {
            SysPath.append(Entry);
        }
    }

    static void FlushStreams()
    {
        try
        {
            py::module_ Sys = py::module_::import("sys");
            Sys.attr("stdout").attr("flush")();
            Sys.attr("stderr").attr("flush")();
        }
        catch (py::error_already_set&)
        {
        }
    }

    // Logs the exception with its traceback, as Python itself would print it; returns its last line.
    static std::string LogPythonError(py::error_already_set& Error)
    {
        std::string Text;
        try
        {
            py::object Lines = py::module_::import("traceback")
                                   .attr("format_exception")(Error.type(), Error.value(), Error.trace());
            Text = py::str("").attr("join")(Lines).cast<std::string>();
        }
        catch (...)
        {
            Text = Error.what();
        }
        while (!Text.empty() && Text.back() == '\n')
        {
            Text.pop_back();
        }
        FLog::Write(LogPython, ELogVerbosity::Error, Text);
        const size_t LastLine = Text.rfind('\n');
        return LastLine == std::string::npos ? Text : Text.substr(LastLine + 1);
    }

    static bool Run(FPythonCommandEx& Command)
    {
        try
        {
            py::module_ Builtins = py::module_::import("builtins");
            py::object Compile = Builtins.attr("compile");
            py::dict MainGlobals = py::module_::import("__main__").attr("__dict__");
            std::vector<std::string> Argv;
            switch (Command.ExecutionMode)
            {
            case EPythonCommandExecutionMode::EvaluateStatement:
            {
                py::object Value =
                    Builtins.attr("eval")(Compile(Command.Command, "<string>", "eval"), MainGlobals);
                Command.CommandResult = py::repr(Value).cast<std::string>();
                return true;
            }
            case EPythonCommandExecutionMode::ExecuteStatement:
            {
                py::object Code;
                try
                {
                    Code = Compile(Command.Command, "<string>", "single");
                }
                catch (py::error_already_set&)
                {
                    Code = Compile(Command.Command, "<string>", "exec"); // several statements
                }
                Builtins.attr("exec")(Code, MainGlobals);
                return true;
            }
            case EPythonCommandExecutionMode::ExecuteFile:
                if (ParseFileCommand(Command.Command, Argv))
                {
                    RunFile(Argv);
                }
                else
                {
                    Builtins.attr("exec")(Compile(Command.Command, "<string>", "exec"), MainGlobals);
                }
                return true;
            }
            return false;
        }
        catch (py::error_already_set& Error)
        {
            if (Error.matches(PyExc_SystemExit))
            {
                return HandleSystemExit(Error, Command);
            }
            Command.CommandResult = LogPythonError(Error);
            return false;
        }
        catch (const std::exception& Error)
        {
            UE_LOG(LogPython, Error, "%s", Error.what());
            Command.CommandResult = Error.what();
            return false;
        }
    }

    // Runs a script as __main__ with sys.argv set; its folder joins sys.path, as for `python script.py`.
    static void RunFile(const std::vector<std::string>& Argv)
    {
        py::module_ Sys = py::module_::import("sys");
        py::list ArgvList;
        for (const std::string& Arg : Argv)
        {
            ArgvList.append(py::str(Arg));
        }
        Sys.attr("argv") = ArgvList;
        const std::string Folder = FPaths::GetPath(Argv[0]);
        py::list SysPath = Sys.attr("path");
        if (!SysPath.contains(py::str(Folder)))
        {
            SysPath.insert(0, py::str(Folder));
        }
        py::module_::import("runpy").attr("run_path")(Argv[0], py::arg("run_name") = "__main__");
    }

    static bool HandleSystemExit(py::error_already_set& Error, FPythonCommandEx& Command)
    {
        py::object Code = Error.value().attr("code");
        int ExitCode = 0;
        if (Code.is_none())
        {
            ExitCode = 0;
        }
        else if (py::isinstance<py::int_>(Code))
        {
            ExitCode = Code.cast<int>();
        }
        else
        {
            FLog::Write(LogPython, ELogVerbosity::Error, py::str(Code).cast<std::string>());
            ExitCode = 1;
        }
        Command.ExitCode = ExitCode;
        return ExitCode == 0;
    }

    PyThreadState* SavedThread = nullptr;
    FTSTicker::FDelegateHandle TickHandle;
    FPythonStubCommand StubCommand;
    bool bAvailable = false;
    std::vector<std::string> PendingSysPaths;
};
} // namespace

IPythonScriptPlugin* IPythonScriptPlugin::Get()
{
    return FModuleManager::GetModulePtr<IPythonScriptPlugin>(ModuleName);
}

void RegisterPythonScriptPluginModule()
{
    FModuleManager::Get().RegisterModule(ModuleName, [] { return std::make_unique<FPythonScriptPlugin>(); });
}

void FPythonTicker::Tick(float DeltaSeconds)
{
    if (auto* Plugin = dynamic_cast<FPythonScriptPlugin*>(IPythonScriptPlugin::Get()))
    {
        Plugin->Tick(DeltaSeconds);
    }
}
