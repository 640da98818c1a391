#pragma once

#include <cstdint>
#include <string>

// File operations on whole files and folders. Paths are UTF-8; failures are return values.
class IFileManager
{
  public:
    static IFileManager& Get();

    // Deletes a file. A missing file counts as success unless bRequireExists. A read-only file is deleted
    // only with bEvenReadOnly. Failures are logged (LogFileManager, Warning) unless bQuiet.
    bool Delete(const std::string& Filename, bool bRequireExists = false, bool bEvenReadOnly = false,
                bool bQuiet = false);
    // Moves (renames) a file, replacing the destination; creates the destination's folder.
    bool Move(const std::string& Destination, const std::string& Source, bool bReplace = true);
    bool MakeDirectory(const std::string& Path, bool bTree = false);
    bool DeleteDirectory(const std::string& Path, bool bRequireExists = false, bool bTree = false);
    bool DirectoryExists(const std::string& Path);
    // Size in bytes, or -1 when the file does not exist.
    int64_t FileSize(const std::string& Filename);
};
