#pragma once
// The editor program's command line.

#include <optional>
#include <string>
#include <vector>

struct FEditorOptions
{
    std::string ProjectDir;
    std::string PythonFile;               // --python FILE
    std::vector<std::string> Commands;    // --exec "COMMAND", in order
    bool bStudio = false;                 // --studio: open the Studio window
    bool bWindow = false;                 // --window: a visible browser window (needs a display)
    bool bNoPython = false;               // --no-python: start without the Python plug-in
    std::optional<std::string> UntilLog;  // --until-log TEXT
    std::optional<double> TimeoutSeconds; // --timeout SECONDS
    bool bHelp = false;

    // Nothing was asked for: no script, no command, no Studio.
    bool HasNothingToRun() const { return PythonFile.empty() && Commands.empty() && !bStudio; }
};

// False with a message when the arguments are not understood or --project is missing (unless --help).
bool ParseEditorOptions(const std::vector<std::string>& Args, FEditorOptions& OutOptions,
                        std::string& OutError);

std::string EditorUsage();
