#include "core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

FLogCategory LogTemp("LogTemp", ELogVerbosity::Log);

FLogCategory::FLogCategory(std::string InName, ELogVerbosity DefaultVerbosity)
    : Name(std::move(InName)), Verbosity(DefaultVerbosity)
{
}

namespace
{
struct FLogState
{
    std::mutex Mutex; // guards the file, the console and the sink table
    std::ofstream File;
    std::string FilePath;
    std::map<int, FLog::FSink> Sinks;
    int NextSinkHandle = 1;
    bool bConsole = true;
};

FLogState& State()
{
    // Never destroyed: static objects of other libraries may still log while the process exits.
    static FLogState* Instance = new FLogState();
    return *Instance;
}

std::atomic<uint64_t> GFrame{0};

// "[2026.12.15-05.10.00:123]" in UTC, like the editor's own log.
std::string Timestamp()
{
    const auto Now = std::chrono::system_clock::now();
    const auto Millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(Now.time_since_epoch()).count() % 1000;
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(Now);
    std::tm Utc{};
    gmtime_r(&Seconds, &Utc);
    char Buffer[64];
    std::snprintf(Buffer, sizeof(Buffer), "[%04d.%02d.%02d-%02d.%02d.%02d:%03d]", Utc.tm_year + 1900,
                  Utc.tm_mon + 1, Utc.tm_mday, Utc.tm_hour, Utc.tm_min, Utc.tm_sec, static_cast<int>(Millis));
    return Buffer;
}

std::vector<std::string_view> SplitLines(std::string_view Text)
{
    std::vector<std::string_view> Lines;
    size_t Start = 0;
    while (true)
    {
        const size_t End = Text.find('\n', Start);
        std::string_view Line =
            Text.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start);
        if (!Line.empty() && Line.back() == '\r')
        {
            Line.remove_suffix(1);
        }
        Lines.push_back(Line);
        if (End == std::string_view::npos)
        {
            break;
        }
        Start = End + 1;
    }
    // A trailing line end does not make an extra empty line.
    if (Lines.size() > 1 && Lines.back().empty())
    {
        Lines.pop_back();
    }
    return Lines;
}
} // namespace

namespace FLog
{
const char* VerbosityName(ELogVerbosity Verbosity)
{
    switch (Verbosity)
    {
    case ELogVerbosity::NoLogging:
        return "NoLogging";
    case ELogVerbosity::Fatal:
        return "Fatal";
    case ELogVerbosity::Error:
        return "Error";
    case ELogVerbosity::Warning:
        return "Warning";
    case ELogVerbosity::Display:
        return "Display";
    case ELogVerbosity::Log:
        return "Log";
    case ELogVerbosity::Verbose:
        return "Verbose";
    case ELogVerbosity::VeryVerbose:
        return "VeryVerbose";
    }
    return "Log";
}

std::string FormatLine(const FLogCategory& Category, ELogVerbosity Verbosity, std::string_view Message)
{
    char Frame[16];
    std::snprintf(Frame, sizeof(Frame), "[%3d]", static_cast<int>(GFrame.load() % 1000));
    std::string Line = Timestamp() + Frame + Category.GetName() + ": ";
    if (Verbosity != ELogVerbosity::Log)
    {
        Line += VerbosityName(Verbosity);
        Line += ": ";
    }
    Line += Message;
    return Line;
}

void Write(const FLogCategory& Category, ELogVerbosity Verbosity, std::string_view Message)
{
    if (Category.IsSuppressed(Verbosity))
    {
        return;
    }
    std::vector<FSink> Sinks;
    {
        std::lock_guard Lock(State().Mutex);
        for (std::string_view Line : SplitLines(Message))
        {
            const std::string Text = FormatLine(Category, Verbosity, Line) + "\n";
            if (State().bConsole)
            {
                std::FILE* Stream = (Verbosity == ELogVerbosity::Error || Verbosity == ELogVerbosity::Fatal)
                                        ? stderr
                                        : stdout;
                std::fwrite(Text.data(), 1, Text.size(), Stream);
                std::fflush(Stream);
            }
            if (State().File.is_open())
            {
                State().File << Text;
                State().File.flush();
            }
        }
        for (auto& [Handle, Sink] : State().Sinks)
        {
            Sinks.push_back(Sink);
        }
    }
    // Sinks run outside the lock so that they may log themselves.
    const std::string Text(Message);
    for (const FSink& Sink : Sinks)
    {
        Sink(Category, Verbosity, Text);
    }
}

void Writef(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...)
{
    if (Category.IsSuppressed(Verbosity))
    {
        return;
    }
    va_list Args;
    va_start(Args, Format);
    va_list Copy;
    va_copy(Copy, Args);
    const int Size = std::vsnprintf(nullptr, 0, Format, Copy);
    va_end(Copy);
    std::string Text;
    if (Size > 0)
    {
        Text.resize(static_cast<size_t>(Size) + 1);
        std::vsnprintf(Text.data(), Text.size(), Format, Args);
        Text.resize(static_cast<size_t>(Size));
    }
    va_end(Args);
    Write(Category, Verbosity, Text);
}

int AddSink(FSink Sink)
{
    std::lock_guard Lock(State().Mutex);
    const int Handle = State().NextSinkHandle++;
    State().Sinks.emplace(Handle, std::move(Sink));
    return Handle;
}

void RemoveSink(int Handle)
{
    std::lock_guard Lock(State().Mutex);
    State().Sinks.erase(Handle);
}

bool SetLogFile(const std::string& Path)
{
    std::lock_guard Lock(State().Mutex);
    if (State().File.is_open())
    {
        State().File.close();
    }
    State().FilePath.clear();
    if (Path.empty())
    {
        return true;
    }
    std::error_code Error;
    const std::filesystem::path FilePath(Path);
    if (FilePath.has_parent_path())
    {
        std::filesystem::create_directories(FilePath.parent_path(), Error);
    }
    State().File.open(FilePath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!State().File.is_open())
    {
        return false;
    }
    State().FilePath = Path;
    return true;
}

std::string GetLogFile()
{
    std::lock_guard Lock(State().Mutex);
    return State().FilePath;
}

void SetConsoleOutput(bool bEnabled)
{
    std::lock_guard Lock(State().Mutex);
    State().bConsole = bEnabled;
}

void SetFrameCounter(uint64_t Frame)
{
    GFrame = Frame;
}
uint64_t GetFrameCounter()
{
    return GFrame.load();
}
} // namespace FLog
