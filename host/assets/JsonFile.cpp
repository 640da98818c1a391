#include "assets/JsonFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// The JSON pointer of the first NaN or infinity in Value, if any.
std::optional<std::string> FindNonFinite(const nlohmann::ordered_json& Value, const std::string& Where)
{
    if (Value.is_number_float())
    {
        return std::isfinite(Value.get<double>()) ? std::nullopt
                                                  : std::optional<std::string>(Where.empty() ? "/" : Where);
    }
    size_t Index = 0;
    for (auto It = Value.begin(); (Value.is_object() || Value.is_array()) && It != Value.end(); ++It, ++Index)
    {
        const std::string Segment = Value.is_object() ? FJsonFile::Segment(It.key()) : std::to_string(Index);
        if (std::optional<std::string> Found = FindNonFinite(It.value(), Where + "/" + Segment))
        {
            return Found;
        }
    }
    return std::nullopt;
}

// The parser's own wording after its "parse error at line L, column C: " prefix, without the text it read
// last (the excerpt takes its place): "syntax error while parsing value - invalid literal".
std::string DescribeSyntaxError(const std::string& What)
{
    std::string Text = What;
    if (const size_t Column = Text.find("column "); Column != std::string::npos)
    {
        if (const size_t Colon = Text.find(": ", Column); Colon != std::string::npos)
        {
            Text.erase(0, Colon + 2);
        }
    }
    if (const size_t LastRead = Text.find("; last read: "); LastRead != std::string::npos)
    {
        Text.erase(LastRead);
    }
    if (Text.rfind("syntax error while parsing value - ", 0) == 0 &&
        Text.find("expected") == std::string::npos)
    {
        Text += "; expected a value: an object, an array, a string, a number, true, false or null";
    }
    return Text.empty() ? "syntax error" : Text;
}

// Up to 24 characters before Offset and 8 from it, quoted, with control characters escaped.
std::string Excerpt(const std::string& Text, size_t Offset)
{
    Offset = std::min(Offset, Text.size());
    const size_t Start = Offset > 24 ? Offset - 24 : 0;
    const size_t End = std::min(Text.size(), Offset + 8);
    std::string Out = "'";
    for (size_t Index = Start; Index < End; ++Index)
    {
        const unsigned char C = static_cast<unsigned char>(Text[Index]);
        if (C == '\n')
        {
            Out += "\\n";
        }
        else if (C == '\t')
        {
            Out += "\\t";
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
    return Out + "'" + (End == Text.size() ? " (the end of the file)" : "");
}
} // namespace

namespace FJsonFile
{
bool Read(const std::string& FileName, nlohmann::json& Out, std::string& OutError)
{
    // Only a regular file is opened: a FIFO would block the load, a folder is not a file. The descriptor
    // is opened without blocking and checked again, so a file swapped after the first check cannot hang.
    std::error_code Code;
    const fs::file_status Status = fs::status(FileName, Code);
    auto Unreadable = [&](const std::string& Why)
    {
        OutError = FileName + ": the file cannot be read (" + Why + ")";
        return false;
    };
    if (Code && Code != std::errc::no_such_file_or_directory)
    {
        return Unreadable(Code.message());
    }
    if (!fs::exists(Status))
    {
        return Unreadable("it does not exist");
    }
    if (fs::is_directory(Status))
    {
        return Unreadable("it is a folder, not a file");
    }
    if (!fs::is_regular_file(Status))
    {
        return Unreadable("it is not a regular file");
    }
    // One sized read: level files run to megabytes.
    std::string Text;
    {
        const int Descriptor = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (Descriptor < 0)
        {
            return Unreadable(std::strerror(errno));
        }
        struct stat Info
        {
        };
        if (fstat(Descriptor, &Info) != 0 || !S_ISREG(Info.st_mode))
        {
            ::close(Descriptor);
            return Unreadable("it is not a regular file");
        }
        try
        {
            Text.resize(static_cast<size_t>(Info.st_size));
        }
        catch (const std::exception&)
        {
            ::close(Descriptor);
            return Unreadable("it is too large to read");
        }
        size_t Done = 0;
        while (Done < Text.size())
        {
            const ssize_t Got = ::read(Descriptor, Text.data() + Done, Text.size() - Done);
            if (Got < 0 && errno == EINTR)
            {
                continue;
            }
            if (Got <= 0)
            {
                break;
            }
            Done += static_cast<size_t>(Got);
        }
        ::close(Descriptor);
        if (Done != Text.size())
        {
            return Unreadable("reading it stopped early");
        }
    }
    auto Place = [&](size_t Offset)
    {
        Offset = std::min(Offset, Text.size());
        size_t Line = 1;
        size_t LineStart = 0;
        for (size_t Index = 0; Index < Offset; ++Index)
        {
            if (Text[Index] == '\n')
            {
                ++Line;
                LineStart = Index + 1;
            }
        }
        return "line " + std::to_string(Line) + ", column " + std::to_string(Offset - LineStart + 1);
    };
    try
    {
        Out = nlohmann::json::parse(Text);
        return true;
    }
    catch (const nlohmann::json::parse_error& Error)
    {
        // Byte is one past the character the parser stopped at.
        const size_t Offset = Error.byte == 0 ? 0 : Error.byte - 1;
        OutError = FileName + ": not valid JSON at " + Place(Offset) + ": " +
                   DescribeSyntaxError(Error.what()) + "; the text there reads " + Excerpt(Text, Offset);
        return false;
    }
    catch (const nlohmann::json::out_of_range&)
    {
        // The only range error parsing raises: a number beyond what a double holds (1e400).
        OutError = FileName + ": not valid JSON: a number is too large to be held (beyond about 1.8e308)";
        return false;
    }
    catch (const std::bad_alloc&)
    {
        OutError = FileName + ": the file is too large to read";
        return false;
    }
    catch (const std::exception&)
    {
        OutError = FileName + ": not valid JSON";
        return false;
    }
}

bool Write(const std::string& FileName, const nlohmann::ordered_json& Document, std::string& OutError)
{
    // JSON has no NaN or infinity: written, they would become null and the file would no longer load.
    if (const std::optional<std::string> Where = FindNonFinite(Document, ""))
    {
        OutError = FileName + ": not saved: " + *Where +
                   " is not a finite number, so the file could not be loaded again";
        return false;
    }
    std::error_code Error;
    const fs::path Path(FileName);
    if (Path.has_parent_path())
    {
        fs::create_directories(Path.parent_path(), Error);
    }
    const fs::path Temporary = Path.string() + ".saving";
    {
        std::ofstream Stream(Temporary, std::ios::binary | std::ios::trunc);
        if (!Stream)
        {
            OutError = FileName + ": the file cannot be written";
            return false;
        }
        Stream << Document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        if (!Stream.flush())
        {
            OutError = FileName + ": writing the file failed";
            fs::remove(Temporary, Error);
            return false;
        }
    }
    fs::rename(Temporary, Path, Error);
    if (Error)
    {
        OutError = FileName + ": the file cannot be replaced: " + Error.message();
        fs::remove(Temporary, Error);
        return false;
    }
    return true;
}

nlohmann::ordered_json Ordered(const nlohmann::json& Value)
{
    if (Value.is_object())
    {
        nlohmann::ordered_json Object = nlohmann::ordered_json::object();
        for (auto It = Value.begin(); It != Value.end(); ++It)
        {
            Object[It.key()] = Ordered(It.value());
        }
        return Object;
    }
    if (Value.is_array())
    {
        nlohmann::ordered_json Array = nlohmann::ordered_json::array();
        for (const nlohmann::json& Element : Value)
        {
            Array.push_back(Ordered(Element));
        }
        return Array;
    }
    switch (Value.type())
    {
    case nlohmann::json::value_t::boolean:
        return Value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return Value.get<int64_t>();
    case nlohmann::json::value_t::number_unsigned:
        return Value.get<uint64_t>();
    case nlohmann::json::value_t::number_float:
        return Value.get<double>();
    case nlohmann::json::value_t::string:
        return Value.get_ref<const std::string&>();
    default:
        return nullptr;
    }
}

std::string CleanMessage(const std::string& Message)
{
    constexpr size_t MaxRun = 200;
    constexpr size_t MaxMessage = 4000;
    std::string Escaped;
    Escaped.reserve(std::min(Message.size(), MaxMessage * 2));
    size_t Run = 0;       // characters since the last space, as escaped
    size_t RunSource = 0; // the same run's length in Message
    size_t RunStart = 0;  // where the run starts in Escaped
    auto EndRun = [&]
    {
        if (Run > MaxRun)
        {
            Escaped.resize(RunStart + MaxRun);
            Escaped += " ... (" + std::to_string(RunSource) + " characters)";
        }
        Run = 0;
        RunSource = 0;
    };
    for (const char Character : Message)
    {
        const unsigned char C = static_cast<unsigned char>(Character);
        if (C == ' ')
        {
            EndRun();
            Escaped += ' ';
            RunStart = Escaped.size();
            continue;
        }
        ++RunSource;
        if (Run > MaxRun)
        {
            continue; // the rest of an overlong run is not kept
        }
        const size_t Before = Escaped.size();
        if (C == '\n')
        {
            Escaped += "\\n";
        }
        else if (C == '\t')
        {
            Escaped += "\\t";
        }
        else if (C == '\r')
        {
            Escaped += "\\r";
        }
        else if (C < 0x20 || C == 0x7F)
        {
            char Escape[8];
            std::snprintf(Escape, sizeof(Escape), "\\x%02X", C);
            Escaped += Escape;
        }
        else
        {
            Escaped += Character;
        }
        Run += Escaped.size() - Before;
    }
    EndRun();
    if (Escaped.size() <= MaxMessage)
    {
        return Escaped;
    }
    const size_t Length = Escaped.size();
    return Escaped.substr(0, MaxMessage / 2) + " ... (" + std::to_string(Length - MaxMessage) +
           " characters left out) ... " + Escaped.substr(Length - MaxMessage / 2);
}

std::string Segment(const std::string& Key)
{
    std::string Out;
    for (const char Character : Key)
    {
        Out += Character == '~' ? "~0" : Character == '/' ? "~1" : std::string(1, Character);
    }
    return Out;
}
} // namespace FJsonFile
