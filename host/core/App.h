#pragma once

// FApp: facts about the running application, set once the editor has opened its project.

#include <string>

class FApp
{
  public:
    // The open project's name ("" before a project is opened).
    static const std::string& GetProjectName();
    static void SetProjectName(std::string Name);
    // The version of the editor platform this host stands in for, as scripts read it: major.minor.patch,
    // then the build and the branch.
    static const char* GetEngineVersion() { return "5.8.0-0+++TarvixHost"; }
};
