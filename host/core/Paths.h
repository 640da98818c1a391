#pragma once

#include <string>
#include <string_view>

// Paths use forward slashes. Folders returned by the *Dir functions end with "/".
class FPaths
{
  public:
    // The project folder; the editor program sets it when it opens a project (default: the working folder).
    static void SetProjectDir(const std::string& Dir);
    static std::string ProjectDir();
    static std::string ProjectSavedDir();   // <Project>/Saved/
    static std::string ProjectLogDir();     // <Project>/Saved/Logs/
    static std::string ProjectPluginsDir(); // <Project>/Plugins/
    static std::string ProjectContentDir(); // <Project>/Content/
    static std::string ProjectConfigDir();  // <Project>/Config/
    // The project's descriptor (<Project>/<Name>.uproject, the first by name), or empty when it has none.
    static std::string GetProjectFilePath();

    // Joins parts with one "/" between them, unless the left part already ends with "/" or "\" or the right
    // part starts with "/". Empty parts are skipped.
    static std::string Combine(std::string_view First, std::string_view Second);
    template <class... TRest>
    static std::string Combine(std::string_view First, std::string_view Second, std::string_view Third,
                               TRest&&... Rest)
    {
        return Combine(Combine(First, Second), Third, std::forward<TRest>(Rest)...);
    }

    // Absolute (relative paths start from the working folder, or from BasePath) and normalised: forward
    // slashes,
    // "." and ".." collapsed (never above the root), no duplicate slashes. A trailing slash is kept.
    static std::string ConvertRelativePathToFull(std::string_view Path);
    static std::string ConvertRelativePathToFull(std::string_view BasePath, std::string_view Path);

    // Backslashes become forward slashes.
    static void NormalizeFilename(std::string& Path);
    static bool IsRelative(std::string_view Path);

    static std::string GetCleanFilename(std::string_view Path); // "a/b/c.txt" -> "c.txt"
    static std::string GetBaseFilename(std::string_view Path);  // "a/b/c.txt" -> "c"
    static std::string GetPath(std::string_view Path);          // "a/b/c.txt" -> "a/b"
    static std::string GetExtension(std::string_view Path, bool bIncludeDot = false); // "txt"

    static bool FileExists(const std::string& Path);
    static bool DirectoryExists(const std::string& Path);
};
