#include "EditorOptions.h"

#include <cmath>
#include <cstdlib>

std::string EditorUsage()
{
    return R"USAGE(Usage: editor --project DIR [options]

Opens a project folder, loads its plug-ins and the Tarvix editor module, runs what it is asked,
ticks until the work is done and shuts the module down in order.

Options:
  --project DIR        the project folder (its Saved/ and Plugins/ folders are used)
  --python FILE        run a Python script; the exit status is non-zero when it raises
  --exec "COMMAND"     run a console command, or "py <statement>"; may be repeated
  --studio             open the Tarvix Studio window (console command Tarvix.OpenStudio)
  --window             show the browser in a window (needs a display); headless otherwise
  --no-python          start without the Python plug-in
  --until-log TEXT     keep ticking until a log line contains TEXT (exit 0)
  --timeout SECONDS    give up after SECONDS (exit 1), also inside a script, load or import
  --help               show this text

Without --until-log the editor stops once no task is queued and no Python tick callback is
registered. With --studio on a terminal, or --studio --window on a desktop, it keeps running until
the Studio's tab or window closes, or Ctrl-C (SIGINT, SIGTERM). On a terminal with nothing to run
it offers a prompt: console commands, "py <statement>", "help", "quit".
The console command "Editor.RunPageScript <script>" runs JavaScript in the open pages once they
have loaded, e.g. --exec "Editor.RunPageScript console.log(document.title)", and
"WebBrowser.SaveScreenshot <file.png>" saves the latest open page, once loaded, as a PNG.
Besides the project's own plug-ins it loads those its build tree stages beside the program
(<build>/Plugins), or those in TARVIX_PLUGINS_DIR.

Exit status: 0 done; 1 the script raised, a command failed or the timeout passed; 2 bad
arguments or a missing project, plug-in or module library.
)USAGE";
}

bool ParseEditorOptions(const std::vector<std::string>& Args, FEditorOptions& OutOptions,
                        std::string& OutError)
{
    OutOptions = FEditorOptions();
    for (size_t Index = 0; Index < Args.size(); ++Index)
    {
        const std::string& Arg = Args[Index];
        const auto Value = [&](std::string& Out)
        {
            if (Index + 1 >= Args.size())
            {
                OutError = Arg + " needs a value";
                return false;
            }
            Out = Args[++Index];
            return true;
        };
        std::string Text;
        if (Arg == "--help" || Arg == "-h")
        {
            OutOptions.bHelp = true;
        }
        else if (Arg == "--project")
        {
            if (!Value(OutOptions.ProjectDir))
                return false;
        }
        else if (Arg == "--python")
        {
            if (!Value(OutOptions.PythonFile))
                return false;
        }
        else if (Arg == "--exec")
        {
            if (!Value(Text))
                return false;
            OutOptions.Commands.push_back(Text);
        }
        else if (Arg == "--until-log")
        {
            if (!Value(Text))
                return false;
            if (Text.empty())
            {
                OutError = "--until-log needs a non-empty text";
                return false;
            }
            OutOptions.UntilLog = Text;
        }
        else if (Arg == "--timeout")
        {
            if (!Value(Text))
                return false;
            char* End = nullptr;
            const double Seconds = std::strtod(Text.c_str(), &End);
            if (Text.empty() || *End != '\0' || !std::isfinite(Seconds) || Seconds <= 0)
            {
                OutError = "--timeout needs a positive number of seconds, not '" + Text + "'";
                return false;
            }
            OutOptions.TimeoutSeconds = Seconds;
        }
        else if (Arg == "--studio")
        {
            OutOptions.bStudio = true;
        }
        else if (Arg == "--window")
        {
            OutOptions.bWindow = true;
        }
        else if (Arg == "--no-python")
        {
            OutOptions.bNoPython = true;
        }
        else
        {
            OutError = "unknown argument '" + Arg + "'";
            return false;
        }
    }
    if (!OutOptions.bHelp && OutOptions.ProjectDir.empty())
    {
        OutError = "--project DIR is required";
        return false;
    }
    if (OutOptions.bNoPython && !OutOptions.PythonFile.empty())
    {
        OutError = "--python cannot run with --no-python";
        return false;
    }
    return true;
}
