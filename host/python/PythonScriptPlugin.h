#pragma once

#include "core/Log.h"
#include "core/ModuleManager.h"
#include "object/Object.h"
#include "object/ScriptFunctions.h" // module-level functions of `unreal` (FScriptFunctions::Register)

#include <optional>
#include <string>
#include <vector>

extern FLogCategory LogPython;

enum class EPythonCommandExecutionMode
{
    ExecuteFile, // a path to a .py file (with arguments) runs that file, anything else runs as statements
    ExecuteStatement,  // statements; the value of a lone expression is printed, as at a prompt
    EvaluateStatement, // one expression; its repr() becomes CommandResult
};

enum class EPythonLogOutputType
{
    Info,
    Warning,
    Error
};

struct FPythonLogOutputEntry
{
    EPythonLogOutputType Type = EPythonLogOutputType::Info;
    std::string Output;
};

struct FPythonCommandEx
{
    std::string Command;
    EPythonCommandExecutionMode ExecutionMode = EPythonCommandExecutionMode::ExecuteFile;
    std::string CommandResult;                    // EvaluateStatement's value, or the error's last line
    std::vector<FPythonLogOutputEntry> LogOutput; // what the command wrote to LogPython
    std::optional<int> ExitCode;                  // set when the command raised SystemExit
};

// The engine module "PythonScriptPlugin": an embedded CPython with the `unreal` module.
class IPythonScriptPlugin : public IModuleInterface
{
  public:
    // The loaded module, or null.
    static IPythonScriptPlugin* Get();

    virtual bool IsPythonAvailable() const = 0;
    // Runs a statement, several statements or a script file ("path/to/script.py arg1 arg2") to completion on
    // the game thread. A Python exception is logged with its traceback (LogPython, Error) and gives false;
    // SystemExit with status 0 or None counts as success. Called off the game thread, it waits for the game
    // thread to run it.
    virtual bool ExecPythonCommand(const std::string& Command) = 0;
    virtual bool ExecPythonCommandEx(FPythonCommandEx& InOutCommand) = 0;
    // Puts a folder on sys.path (once), e.g. each plug-in's Content/Python.
    virtual void AddSysPath(const std::string& Path) = 0;
};

// Registers "PythonScriptPlugin" with the module manager; the editor program calls it at boot.
void RegisterPythonScriptPluginModule();

// Runs the scripts' tick callbacks (unreal.register_slate_pre/post_tick_callback) on the game thread. While
// Python runs, the plug-in has the core ticker (FTSTicker) call it once per engine frame. Does nothing while
// Python is not running.
struct FPythonTicker
{
    static void Tick(float DeltaSeconds);
};
