#include "core/Paths.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

namespace
{
std::mutex GProjectMutex;
std::string GProjectDir; // absolute, ends with "/"; empty until set

std::string WithTrailingSlash(std::string Path)
{
    if (Path.empty() || Path.back() != '/')
    {
        Path += '/';
    }
    return Path;
}

std::string WorkingDir()
{
    std::error_code Error;
    std::string Dir = std::filesystem::current_path(Error).generic_string();
    return Error ? std::string("/") : Dir;
}
} // namespace

void FPaths::SetProjectDir(const std::string& Dir)
{
    const std::string Full = WithTrailingSlash(ConvertRelativePathToFull(Dir));
    std::lock_guard Lock(GProjectMutex);
    GProjectDir = Full;
}

std::string FPaths::ProjectDir()
{
    {
        std::lock_guard Lock(GProjectMutex);
        if (!GProjectDir.empty())
        {
            return GProjectDir;
        }
    }
    return WithTrailingSlash(ConvertRelativePathToFull(WorkingDir()));
}

std::string FPaths::ProjectSavedDir()
{
    return ProjectDir() + "Saved/";
}
std::string FPaths::ProjectLogDir()
{
    return ProjectSavedDir() + "Logs/";
}
std::string FPaths::ProjectPluginsDir()
{
    return ProjectDir() + "Plugins/";
}
std::string FPaths::ProjectContentDir()
{
    return ProjectDir() + "Content/";
}
std::string FPaths::ProjectConfigDir()
{
    return ProjectDir() + "Config/";
}

std::string FPaths::GetProjectFilePath()
{
    std::vector<std::string> Descriptors;
    std::error_code Error;
    for (std::filesystem::directory_iterator It(ProjectDir(), Error), End; !Error && It != End;
         It.increment(Error))
    {
        if (It->path().extension() == ".uproject")
        {
            Descriptors.push_back(It->path().generic_string());
        }
    }
    return Descriptors.empty() ? std::string() : *std::min_element(Descriptors.begin(), Descriptors.end());
}

std::string FPaths::Combine(std::string_view First, std::string_view Second)
{
    if (First.empty())
    {
        return std::string(Second);
    }
    if (Second.empty())
    {
        return std::string(First);
    }
    std::string Result(First);
    const char Last = Result.back();
    if (Last != '/' && Last != '\\' && Second.front() != '/')
    {
        Result += '/';
    }
    Result += Second;
    return Result;
}

void FPaths::NormalizeFilename(std::string& Path)
{
    for (char& C : Path)
    {
        if (C == '\\')
        {
            C = '/';
        }
    }
}

bool FPaths::IsRelative(std::string_view Path)
{
    return Path.empty() || (Path.front() != '/' && Path.front() != '\\');
}

std::string FPaths::ConvertRelativePathToFull(std::string_view Path)
{
    return ConvertRelativePathToFull(WorkingDir(), Path);
}

std::string FPaths::ConvertRelativePathToFull(std::string_view BasePath, std::string_view Path)
{
    std::string Joined(Path);
    NormalizeFilename(Joined);
    if (IsRelative(Joined))
    {
        std::string Base(BasePath);
        NormalizeFilename(Base);
        if (IsRelative(Base))
        {
            Base = Combine(WorkingDir(), Base);
        }
        Joined = Combine(Base, Joined);
    }
    const bool bTrailingSlash = !Joined.empty() && Joined.back() == '/';

    std::vector<std::string_view> Parts;
    std::string_view Rest(Joined);
    while (!Rest.empty())
    {
        const size_t Slash = Rest.find('/');
        const std::string_view Part = Rest.substr(0, Slash);
        Rest = Slash == std::string_view::npos ? std::string_view() : Rest.substr(Slash + 1);
        if (Part.empty() || Part == ".")
        {
            continue;
        }
        if (Part == "..")
        {
            if (!Parts.empty())
            {
                Parts.pop_back();
            }
            continue;
        }
        Parts.push_back(Part);
    }

    std::string Result;
    for (const std::string_view Part : Parts)
    {
        Result += '/';
        Result += Part;
    }
    if (Result.empty() || bTrailingSlash)
    {
        Result += '/';
    }
    return Result;
}

std::string FPaths::GetCleanFilename(std::string_view Path)
{
    const size_t Slash = Path.find_last_of("/\\");
    return std::string(Slash == std::string_view::npos ? Path : Path.substr(Slash + 1));
}

std::string FPaths::GetBaseFilename(std::string_view Path)
{
    std::string Name = GetCleanFilename(Path);
    const size_t Dot = Name.find_last_of('.');
    return Dot == std::string::npos ? Name : Name.substr(0, Dot);
}

std::string FPaths::GetPath(std::string_view Path)
{
    const size_t Slash = Path.find_last_of("/\\");
    return Slash == std::string_view::npos ? std::string() : std::string(Path.substr(0, Slash));
}

std::string FPaths::GetExtension(std::string_view Path, bool bIncludeDot)
{
    const std::string Name = GetCleanFilename(Path);
    const size_t Dot = Name.find_last_of('.');
    if (Dot == std::string::npos)
    {
        return std::string();
    }
    return Name.substr(bIncludeDot ? Dot : Dot + 1);
}

bool FPaths::FileExists(const std::string& Path)
{
    std::error_code Error;
    return std::filesystem::is_regular_file(Path, Error);
}

bool FPaths::DirectoryExists(const std::string& Path)
{
    std::error_code Error;
    return std::filesystem::is_directory(Path, Error);
}
