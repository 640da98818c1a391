#include "python/PythonStubCommand.h"

#include "core/Paths.h"
#include "editor/ConsoleManager.h"
#include "python/PythonScriptPlugin.h"

#include <pybind11/embed.h>

namespace py = pybind11;

bool WritePythonStub(std::string& OutPathOrError)
{
    const std::string ProjectDir = FPaths::ProjectDir();
    if (ProjectDir.empty())
    {
        OutPathOrError = "No project is open, so there is no Intermediate folder for the Python stub.";
        return false;
    }
    py::gil_scoped_acquire Gil;
    try
    {
        const py::tuple Result = py::module_::import("_unreal_stub")
                                     .attr("write_stub")(ProjectDir, py::module_::import("_unreal_core"),
                                                         py::module_::import("unreal"));
        OutPathOrError = Result[1].cast<std::string>();
        return Result[0].cast<bool>();
    }
    catch (const py::error_already_set& Error)
    {
        OutPathOrError = std::string("The Python stub could not be generated: ") + Error.what();
        return false;
    }
}

void FPythonStubCommand::Register()
{
    Command = IConsoleManager::Get().RegisterConsoleCommandWithLineAndStatus(
        PythonStubCommandName,
        "Writes the unreal module's type stub for IDEs to <project>/Intermediate/PythonStub/unreal.pyi",
        [](const std::string&)
        {
            std::string PathOrError;
            if (!WritePythonStub(PathOrError))
            {
                UE_LOG(LogPython, Error, "%s", PathOrError.c_str());
                return false;
            }
            UE_LOG(LogPython, Log, "Wrote the Python stub %s", PathOrError.c_str());
            return true;
        });
}

void FPythonStubCommand::Unregister()
{
    if (Command)
    {
        IConsoleManager::Get().UnregisterConsoleObject(Command, false);
        Command = nullptr;
    }
}
