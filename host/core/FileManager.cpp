#include "core/FileManager.h"

#include "core/Log.h"
#include "core/PlatformFile.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
FLogCategory LogFileManager("LogFileManager", ELogVerbosity::Log);

bool Report(bool bQuiet, const char* What, const std::string& Path, const std::string& Reason)
{
    if (!bQuiet)
    {
        UE_LOG(LogFileManager, Warning, "%s failed for %s: %s", What, Path.c_str(), Reason.c_str());
    }
    return false;
}
} // namespace

IFileManager& IFileManager::Get()
{
    static IFileManager Instance;
    return Instance;
}

bool IFileManager::Delete(const std::string& Filename, bool bRequireExists, bool bEvenReadOnly, bool bQuiet)
{
    std::error_code Error;
    const fs::file_status Status = fs::symlink_status(Filename, Error);
    if (Error || !fs::exists(Status))
    {
        return bRequireExists ? Report(bQuiet, "Delete", Filename, "the file does not exist") : true;
    }
    if (fs::is_directory(Status))
    {
        return Report(bQuiet, "Delete", Filename, "it is a folder");
    }
    IPlatformFile& Platform = FPlatformFileManager::Get().GetPlatformFile();
    if (Platform.IsReadOnly(Filename))
    {
        if (!bEvenReadOnly)
        {
            return Report(bQuiet, "Delete", Filename, "the file is read-only");
        }
        Platform.SetReadOnly(Filename, false);
    }
    if (!fs::remove(Filename, Error) || Error)
    {
        return Report(bQuiet, "Delete", Filename, Error ? Error.message() : "not removed");
    }
    return true;
}

bool IFileManager::Move(const std::string& Destination, const std::string& Source, bool bReplace)
{
    std::error_code Error;
    if (!bReplace && fs::exists(Destination, Error))
    {
        return false;
    }
    const fs::path Target(Destination);
    if (Target.has_parent_path())
    {
        fs::create_directories(Target.parent_path(), Error);
    }
    Error.clear();
    fs::rename(Source, Destination, Error);
    return !Error;
}

bool IFileManager::MakeDirectory(const std::string& Path, bool bTree)
{
    IPlatformFile& Platform = FPlatformFileManager::Get().GetPlatformFile();
    return bTree ? Platform.CreateDirectoryTree(Path) : Platform.CreateDirectory(Path);
}

bool IFileManager::DeleteDirectory(const std::string& Path, bool bRequireExists, bool bTree)
{
    std::error_code Error;
    if (!fs::is_directory(Path, Error))
    {
        return !bRequireExists;
    }
    if (bTree)
    {
        fs::remove_all(Path, Error);
    }
    else
    {
        fs::remove(Path, Error);
    }
    return !Error && !fs::exists(Path);
}

bool IFileManager::DirectoryExists(const std::string& Path)
{
    return FPlatformFileManager::Get().GetPlatformFile().DirectoryExists(Path);
}

int64_t IFileManager::FileSize(const std::string& Filename)
{
    std::error_code Error;
    const auto Size = fs::file_size(Filename, Error);
    return Error ? -1 : static_cast<int64_t>(Size);
}

// ---------------------------------------------------------------------------------------------------------------

FPlatformFileManager& FPlatformFileManager::Get()
{
    static FPlatformFileManager Instance;
    return Instance;
}

bool IPlatformFile::FileExists(const std::string& Filename)
{
    std::error_code Error;
    return fs::is_regular_file(Filename, Error);
}

bool IPlatformFile::DirectoryExists(const std::string& Directory)
{
    std::error_code Error;
    return fs::is_directory(Directory, Error);
}

bool IPlatformFile::CreateDirectory(const std::string& Directory)
{
    std::error_code Error;
    fs::create_directory(Directory, Error);
    return DirectoryExists(Directory);
}

bool IPlatformFile::CreateDirectoryTree(const std::string& Directory)
{
    std::error_code Error;
    fs::create_directories(Directory, Error);
    return DirectoryExists(Directory);
}

bool IPlatformFile::DeleteFile(const std::string& Filename)
{
    std::error_code Error;
    return fs::remove(Filename, Error) && !Error;
}

bool IPlatformFile::IsReadOnly(const std::string& Filename)
{
    struct stat Info
    {
    };
    if (::stat(Filename.c_str(), &Info) != 0)
    {
        return false;
    }
    return (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IPlatformFile::SetReadOnly(const std::string& Filename, bool bNewReadOnlyValue)
{
    std::error_code Error;
    const fs::perms Write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(Filename, bNewReadOnlyValue ? Write : fs::perms::owner_write,
                    bNewReadOnlyValue ? fs::perm_options::remove : fs::perm_options::add, Error);
    return !Error;
}
