#pragma once

// FApp: facts about the running application, set once the editor has opened its project.

#include <string>

class FApp
{
  public:
    // The open project's name ("" before a project is opened).
    static const std::string& GetProjectName();
    static void SetProjectName(std::string Name);
};
