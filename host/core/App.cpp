#include "core/App.h"

namespace
{
std::string& ProjectNameStorage()
{
    static std::string Name;
    return Name;
}
} // namespace

const std::string& FApp::GetProjectName()
{
    return ProjectNameStorage();
}

void FApp::SetProjectName(std::string Name)
{
    ProjectNameStorage() = std::move(Name);
}
