#include "assets/JsonFile.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
    // The JSON pointer of the first NaN or infinity in Value, if any.
    std::optional<std::string> FindNonFinite(const nlohmann::ordered_json& Value, const std::string& Where)
    {
        if (Value.is_number_float())
        {
            return std::isfinite(Value.get<double>()) ? std::nullopt : std::optional<std::string>(Where.empty() ? "/" : Where);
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
}

namespace FJsonFile
{
    bool Read(const std::string& FileName, nlohmann::json& Out, std::string& OutError)
    {
        // One sized read: level files run to megabytes.
        std::string Text;
        {
            const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(FileName.c_str(), "rb"), &std::fclose);
            long Size = -1;
            if (File && std::fseek(File.get(), 0, SEEK_END) == 0 && (Size = std::ftell(File.get())) >= 0 &&
                std::fseek(File.get(), 0, SEEK_SET) == 0)
            {
                Text.resize(static_cast<size_t>(Size));
            }
            if (!File || Size < 0 || std::fread(Text.data(), 1, Text.size(), File.get()) != Text.size())
            {
                OutError = FileName + ": the file cannot be read" + (fs::exists(FileName) ? "" : " (it does not exist)");
                return false;
            }
        }
        try
        {
            Out = nlohmann::json::parse(Text);
            return true;
        }
        catch (const nlohmann::json::parse_error& Error)
        {
            // Line and column of the byte the parser stopped at.
            const size_t Offset = Error.byte == 0 ? 0 : std::min<size_t>(Error.byte - 1, Text.size());
            size_t Line = 1;
            size_t Column = 1;
            for (size_t Index = 0; Index < Offset; ++Index)
            {
                if (Text[Index] == '\n')
                {
                    ++Line;
                    Column = 1;
                }
                else
                {
                    ++Column;
                }
            }
            std::string What = Error.what();
            const size_t Colon = What.rfind(": ");
            OutError = FileName + ": not valid JSON at line " + std::to_string(Line) + ", column " +
                       std::to_string(Column) + ": " + (Colon == std::string::npos ? What : What.substr(Colon + 2));
            return false;
        }
    }

    bool Write(const std::string& FileName, const nlohmann::ordered_json& Document, std::string& OutError)
    {
        // JSON has no NaN or infinity: written, they would become null and the file would no longer load.
        if (const std::optional<std::string> Where = FindNonFinite(Document, ""))
        {
            OutError = FileName + ": not saved: " + *Where + " is not a finite number, so the file could not be loaded again";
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
        case nlohmann::json::value_t::boolean: return Value.get<bool>();
        case nlohmann::json::value_t::number_integer: return Value.get<int64_t>();
        case nlohmann::json::value_t::number_unsigned: return Value.get<uint64_t>();
        case nlohmann::json::value_t::number_float: return Value.get<double>();
        case nlohmann::json::value_t::string: return Value.get_ref<const std::string&>();
        default: return nullptr;
        }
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
}
