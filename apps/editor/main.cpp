#include "EditorApp.h"
#include "EditorOptions.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> Args(argv + 1, argv + argc);
    FEditorOptions Options;
    std::string Error;
    if (!ParseEditorOptions(Args, Options, Error))
    {
        std::fprintf(stderr, "editor: %s\n\n%s", Error.c_str(), EditorUsage().c_str());
        return 2;
    }
    if (Options.bHelp)
    {
        std::fputs(EditorUsage().c_str(), stdout);
        return 0;
    }
    return RunEditor(Options, argv[0]);
}
