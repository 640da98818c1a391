#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class ELogVerbosity : uint8_t
{
    NoLogging,
    Fatal,
    Error,
    Warning,
    Display,
    Log,
    Verbose,
    VeryVerbose
};

// A named log category. Messages more verbose than the category's verbosity are suppressed.
class FLogCategory
{
  public:
    FLogCategory(std::string Name, ELogVerbosity DefaultVerbosity);
    const std::string& GetName() const { return Name; }
    ELogVerbosity GetVerbosity() const { return Verbosity; }
    void SetVerbosity(ELogVerbosity InVerbosity) { Verbosity = InVerbosity; }
    bool IsSuppressed(ELogVerbosity MessageVerbosity) const
    {
        return MessageVerbosity == ELogVerbosity::NoLogging || MessageVerbosity > Verbosity;
    }

  private:
    std::string Name;
    ELogVerbosity Verbosity;
};

extern FLogCategory LogTemp;

namespace FLog
{
// Writes one line "[yyyy.mm.dd-hh.mm.ss:mmm][fff]Category: Verbosity: Message" (the verbosity word is left
// out for Log) to stdout, to stderr for Error and Fatal, to the log file once one is set, and hands the
// message to every sink. Thread-safe. A multi-line message becomes one line per line of text.
void Write(const FLogCategory& Category, ELogVerbosity Verbosity, std::string_view Message);

// printf-style form behind UE_LOG.
void Writef(const FLogCategory& Category, ELogVerbosity Verbosity, const char* Format, ...)
    __attribute__((format(printf, 3, 4)));

// Formats the line Write would print (without the line end); exposed for tests and for the console.
std::string FormatLine(const FLogCategory& Category, ELogVerbosity Verbosity, std::string_view Message);

using FSink = std::function<void(const FLogCategory&, ELogVerbosity, const std::string& Message)>;
int AddSink(FSink Sink);
void RemoveSink(int Handle);

// Opens (truncating) the log file, creating its folder; "" closes it. Returns false when it cannot be opened.
bool SetLogFile(const std::string& Path);
std::string GetLogFile();

// Silences or restores the stdout/stderr echo (the file and the sinks still receive every line).
void SetConsoleOutput(bool bEnabled);

// The frame number printed in each line; the editor program advances it once per tick.
void SetFrameCounter(uint64_t Frame);
uint64_t GetFrameCounter();

const char* VerbosityName(ELogVerbosity Verbosity);
} // namespace FLog

#ifndef TEXT
#define TEXT(x) x
#endif

// DECLARE_LOG_CATEGORY_EXTERN(LogTarvix, Log, All); in a header, DEFINE_LOG_CATEGORY(LogTarvix); in one
// source.
#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity)                    \
    struct FLogCategory_##CategoryName : public FLogCategory                                                 \
    {                                                                                                        \
        FLogCategory_##CategoryName() : FLogCategory(#CategoryName, ELogVerbosity::DefaultVerbosity) {}      \
    };                                                                                                       \
    extern FLogCategory_##CategoryName CategoryName

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory_##CategoryName CategoryName

#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity)                     \
    static FLogCategory CategoryName(#CategoryName, ELogVerbosity::DefaultVerbosity)

// UE_LOG(LogTarvix, Warning, "Could not open %s", Path.c_str());
#define UE_LOG(Category, Verbosity, Format, ...)                                                             \
    do                                                                                                       \
    {                                                                                                        \
        if (!(Category).IsSuppressed(ELogVerbosity::Verbosity))                                              \
        {                                                                                                    \
            ::FLog::Writef((Category), ELogVerbosity::Verbosity, Format __VA_OPT__(, ) __VA_ARGS__);         \
        }                                                                                                    \
    } while (0)
