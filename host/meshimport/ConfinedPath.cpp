#include "meshimport/ConfinedPath.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <mutex>

namespace fs = std::filesystem;

namespace
{
bool IsAbsolute(const std::string& Path)
{
    // "/x", "//server/x" (from "\\server\x"), and a drive letter: "C:" or "C:/x".
    return (!Path.empty() && Path[0] == '/') ||
           (Path.size() >= 2 && std::isalpha(static_cast<unsigned char>(Path[0])) && Path[1] == ':');
}

// Whether Inner lies inside Outer (both canonical), Outer itself excluded.
bool LiesUnder(const fs::path& Inner, const fs::path& Outer)
{
    auto InnerIt = Inner.begin();
    for (auto OuterIt = Outer.begin(); OuterIt != Outer.end(); ++OuterIt, ++InnerIt)
    {
        if (OuterIt->empty())
        {
            continue; // a trailing separator
        }
        if (InnerIt == Inner.end() || *InnerIt != *OuterIt)
        {
            return false;
        }
    }
    return InnerIt != Inner.end();
}

int HexValue(char C)
{
    if (C >= '0' && C <= '9')
    {
        return C - '0';
    }
    C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return C >= 'a' && C <= 'f' ? C - 'a' + 10 : -1;
}
std::mutex GRefusalsLock;
std::deque<std::string> GRefusals;
constexpr size_t MaxRefusalsKept = 4096;

void RecordRefusal(const FConfinement& Confinement, std::string_view Reference, const std::string& Reason)
{
    const std::lock_guard<std::mutex> Lock(GRefusalsLock);
    GRefusals.push_back(
        (Confinement.Referrer.empty() ? std::string("(unnamed file)") : Confinement.Referrer) + ": " +
        DescribeReference(Reference) + ": " + Reason);
    if (GRefusals.size() > MaxRefusalsKept)
    {
        GRefusals.pop_front();
    }
}

bool Resolve(const FConfinement& Confinement, std::string_view Reference, fs::path& OutFile,
             std::string& OutRelative, std::string& OutError);
} // namespace

std::string DescribeReference(std::string_view Reference)
{
    constexpr size_t MaxShown = 200;
    std::string Out = "'";
    for (size_t I = 0; I < Reference.size() && I < MaxShown; ++I)
    {
        const unsigned char C = static_cast<unsigned char>(Reference[I]);
        if (C == '\n')
        {
            Out += "\\n";
        }
        else if (C == '\t')
        {
            Out += "\\t";
        }
        else if (C == '\r')
        {
            Out += "\\r";
        }
        else if (C < 0x20 || C == 0x7F)
        {
            char Escape[8];
            std::snprintf(Escape, sizeof(Escape), "\\x%02X", C);
            Out += Escape;
        }
        else
        {
            Out += static_cast<char>(C);
        }
    }
    Out += "'";
    if (Reference.size() > MaxShown)
    {
        Out += "... (" + std::to_string(Reference.size()) + " characters)";
    }
    return Out;
}

std::vector<std::string> ConfinementRefusals()
{
    const std::lock_guard<std::mutex> Lock(GRefusalsLock);
    return {GRefusals.begin(), GRefusals.end()};
}

void ClearConfinementRefusals()
{
    const std::lock_guard<std::mutex> Lock(GRefusalsLock);
    GRefusals.clear();
}

bool ResolveConfinedFile(const FConfinement& Confinement, std::string_view Reference, fs::path& OutFile,
                         std::string& OutRelative, std::string& OutError)
{
    if (Resolve(Confinement, Reference, OutFile, OutRelative, OutError))
    {
        return true;
    }
    if (Confinement.bLogRefusal && OutError != ConfinedMissingFile)
    {
        RecordRefusal(Confinement, Reference, OutError);
    }
    return false;
}

bool DecodePercentEscapes(std::string_view Text, std::string& Out)
{
    Out.clear();
    for (size_t I = 0; I < Text.size(); ++I)
    {
        if (Text[I] != '%')
        {
            Out += Text[I];
            continue;
        }
        const int High = I + 2 < Text.size() ? HexValue(Text[I + 1]) : -1;
        const int Low = I + 2 < Text.size() ? HexValue(Text[I + 2]) : -1;
        if (High < 0 || Low < 0)
        {
            return false;
        }
        Out += static_cast<char>(High * 16 + Low);
        I += 2;
    }
    return true;
}

namespace
{
bool Resolve(const FConfinement& Confinement, std::string_view Reference, fs::path& OutFile,
             std::string& OutRelative, std::string& OutError)
{
    OutFile.clear();
    OutRelative.clear();
    std::string Path(Reference);
    std::replace(Path.begin(), Path.end(), '\\', '/');
    if (Path.empty())
    {
        OutError = "it names no file";
        return false;
    }
    if (Path.find('\0') != std::string::npos)
    {
        OutError = "the name holds a NUL character";
        return false;
    }
    if (IsAbsolute(Path))
    {
        OutError = "it is an absolute path; only files inside " + Confinement.RootDescription + " are read";
        return false;
    }
    const fs::path Relative(Path);
    if (std::any_of(Relative.begin(), Relative.end(), [](const fs::path& Step) { return Step == ".."; }))
    {
        if (!Confinement.bAllowParentSteps)
        {
            OutError = "it leads out of " + Confinement.RootDescription +
                       " through '..'; only files inside it are read";
            return false;
        }
        const fs::path Lexical = (Confinement.BaseFolder / Relative).lexically_normal();
        if (!LiesUnder(Lexical, Confinement.Root.lexically_normal()))
        {
            OutError = "it leads out of " + Confinement.RootDescription +
                       " through '..'; only files inside it are read";
            return false;
        }
    }
    std::error_code Code;
    const fs::path Root = fs::canonical(Confinement.Root, Code);
    if (Code)
    {
        OutError = "the folder " + Confinement.Root.string() + " cannot be resolved (" + Code.message() + ")";
        return false;
    }
    const fs::path Candidate = Confinement.BaseFolder / Relative;
    if (!fs::exists(fs::symlink_status(Candidate, Code)))
    {
        OutError = ConfinedMissingFile;
        return false;
    }
    const fs::path Canonical = fs::canonical(Candidate, Code);
    if (Code)
    {
        // A symbolic link whose target is missing, or a folder on the way that cannot be entered.
        OutError = Code == std::errc::no_such_file_or_directory
                       ? "the file does not exist (a symbolic link on the way leads nowhere)"
                       : "the file cannot be resolved (" + Code.message() + ")";
        return false;
    }
    if (!LiesUnder(Canonical, Root))
    {
        OutError = "it leads out of " + Confinement.RootDescription +
                   " through a symbolic link; only files inside it are read";
        return false;
    }
    // Only regular files are read: a FIFO would block the reader, a device never end.
    const fs::file_status Status = fs::status(Canonical, Code);
    if (fs::is_directory(Status))
    {
        OutError = "it is a directory, not a file";
        return false;
    }
    if (!fs::is_regular_file(Status))
    {
        OutError = "it is not a regular file (a FIFO, device or socket); only regular files are read";
        return false;
    }
    OutFile = Canonical;
    OutRelative = Relative.lexically_normal().generic_string();
    return true;
}
} // namespace
