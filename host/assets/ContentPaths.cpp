#include "assets/ContentPaths.h"

#include "core/Paths.h"
#include "meshimport/ConfinedPath.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace FContentPaths
{
bool IsGamePackageName(std::string_view Name)
{
    if (Name.rfind("/Game/", 0) != 0 || Name.size() <= 6)
    {
        return false;
    }
    size_t Start = 1;
    while (Start <= Name.size())
    {
        const size_t End = Name.find('/', Start);
        const std::string_view Part = Name.substr(Start, End == std::string_view::npos ? End : End - Start);
        if (Part.empty() || Part == "." || Part == ".." ||
            Part.find_first_of(".:\\\"") != std::string_view::npos)
        {
            return false;
        }
        if (End == std::string_view::npos)
        {
            break;
        }
        Start = End + 1;
    }
    return true;
}

std::string PackageFile(std::string_view PackageName, std::string_view Extension)
{
    if (!IsGamePackageName(PackageName))
    {
        return "";
    }
    const fs::path Content = fs::path(FPaths::ConvertRelativePathToFull(FPaths::ProjectContentDir()));
    return (Content / std::string(PackageName.substr(6))).string() + std::string(Extension);
}

std::string PackageNameOfFile(const std::string& FileName)
{
    const fs::path Content =
        fs::weakly_canonical(fs::path(FPaths::ConvertRelativePathToFull(FPaths::ProjectContentDir())));
    const fs::path File = fs::weakly_canonical(fs::path(FileName));
    const fs::path Relative = File.lexically_relative(Content);
    if (Relative.empty() || *Relative.begin() == "..")
    {
        return "";
    }
    std::string Generic = Relative.generic_string();
    for (const std::string_view Extension :
         {std::string_view(LevelExtension), std::string_view(AssetExtension)})
    {
        if (Generic.size() > Extension.size() &&
            Generic.compare(Generic.size() - Extension.size(), Extension.size(), Extension) == 0)
        {
            Generic.resize(Generic.size() - Extension.size());
            break;
        }
    }
    const std::string Name = "/Game/" + Generic;
    return IsGamePackageName(Name) ? Name : "";
}

bool CheckPackageFileInsideContent(std::string_view PackageName, std::string_view Extension,
                                   std::string& OutError)
{
    if (!IsGamePackageName(PackageName))
    {
        return true;
    }
    FConfinement Content;
    Content.Root = fs::path(FPaths::ConvertRelativePathToFull(FPaths::ProjectContentDir()));
    Content.BaseFolder = Content.Root;
    Content.RootDescription = "the Content folder";
    Content.Referrer = std::string(PackageName);
    fs::path File;
    std::string Relative, Why;
    if (ResolveConfinedFile(Content, std::string(PackageName.substr(6)) + std::string(Extension), File,
                            Relative, Why) ||
        Why == ConfinedMissingFile || Why == "it is a directory, not a file" ||
        Why.rfind("it is not a regular file", 0) == 0)
    {
        return true; // reading the file words those
    }
    OutError = PackageFile(PackageName, Extension) + ": the file is not read: " + Why;
    return false;
}

std::string PackageOfObjectPath(std::string_view ObjectPath)
{
    return std::string(ObjectPath.substr(0, ObjectPath.find_first_of(".:")));
}

std::string ShortName(std::string_view PackageName)
{
    const size_t Slash = PackageName.rfind('/');
    return std::string(Slash == std::string_view::npos ? PackageName : PackageName.substr(Slash + 1));
}
} // namespace FContentPaths
