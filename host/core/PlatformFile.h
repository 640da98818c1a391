#pragma once

#include <string>

// The platform's file layer.
class IPlatformFile
{
  public:
    bool FileExists(const std::string& Filename);
    bool DirectoryExists(const std::string& Directory);
    bool CreateDirectory(const std::string& Directory); // one level; true when it exists afterwards
    bool
    CreateDirectoryTree(const std::string& Directory); // with missing parents; true when it exists afterwards
    bool DeleteFile(const std::string& Filename);
    bool IsReadOnly(const std::string& Filename);
    bool SetReadOnly(const std::string& Filename, bool bNewReadOnlyValue);
};

class FPlatformFileManager
{
  public:
    static FPlatformFileManager& Get();
    IPlatformFile& GetPlatformFile() { return PlatformFile; }

  private:
    IPlatformFile PlatformFile;
};
