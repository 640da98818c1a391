#include "core/FileHelper.h"

#include "core/StringConv.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
bool ReadBytes(const std::string& Filename, std::string& Out)
{
    Out.clear();
    std::error_code Error;
    if (!std::filesystem::is_regular_file(Filename, Error))
    {
        return false;
    }
    std::ifstream File(Filename, std::ios::binary);
    if (!File)
    {
        return false;
    }
    Out.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    if (File.bad())
    {
        Out.clear();
        return false;
    }
    return true;
}

bool WriteBytes(const std::string& Filename, std::string_view Bytes)
{
    const std::filesystem::path Path(Filename);
    std::error_code Error;
    if (Path.has_parent_path())
    {
        std::filesystem::create_directories(Path.parent_path(), Error);
    }
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    if (!File)
    {
        return false;
    }
    File.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    File.close();
    return !File.fail();
}

std::u16string Utf16Units(std::string_view Bytes, bool bBigEndian)
{
    std::u16string Units;
    Units.reserve(Bytes.size() / 2);
    for (size_t Index = 0; Index + 1 < Bytes.size(); Index += 2)
    {
        const auto First = static_cast<unsigned char>(Bytes[Index]);
        const auto Second = static_cast<unsigned char>(Bytes[Index + 1]);
        Units += static_cast<char16_t>(bBigEndian ? (First << 8) | Second : (Second << 8) | First);
    }
    return Units;
}
} // namespace

std::string FFileHelper::DecodeText(std::string_view Bytes)
{
    auto StartsWith = [&](std::string_view Mark) { return Bytes.substr(0, Mark.size()) == Mark; };
    if (StartsWith("\xFF\xFE"))
    {
        return StringConv::Utf16ToUtf8(Utf16Units(Bytes.substr(2), false));
    }
    if (StartsWith("\xFE\xFF"))
    {
        return StringConv::Utf16ToUtf8(Utf16Units(Bytes.substr(2), true));
    }
    if (StartsWith("\xEF\xBB\xBF"))
    {
        return std::string(Bytes.substr(3));
    }
    return std::string(Bytes);
}

bool FFileHelper::LoadFileToString(std::string& Result, const std::string& Filename)
{
    std::string Bytes;
    if (!ReadBytes(Filename, Bytes))
    {
        Result.clear();
        return false;
    }
    Result = DecodeText(Bytes);
    return true;
}

bool FFileHelper::LoadFileToArray(std::vector<uint8_t>& Result, const std::string& Filename)
{
    std::string Bytes;
    if (!ReadBytes(Filename, Bytes))
    {
        Result.clear();
        return false;
    }
    Result.assign(Bytes.begin(), Bytes.end());
    return true;
}

bool FFileHelper::SaveStringToFile(std::string_view String, const std::string& Filename,
                                   EEncodingOptions EncodingOptions, IFileManager*, uint32_t)
{
    switch (EncodingOptions)
    {
    case EEncodingOptions::ForceUTF8:
        return WriteBytes(Filename, "\xEF\xBB\xBF" + std::string(String));
    case EEncodingOptions::ForceUnicode:
    {
        const std::u16string Units = StringConv::Utf8ToUtf16(String);
        std::string Bytes = "\xFF\xFE";
        for (const char16_t Unit : Units)
        {
            Bytes += static_cast<char>(Unit & 0xFF);
            Bytes += static_cast<char>(Unit >> 8);
        }
        return WriteBytes(Filename, Bytes);
    }
    default:
        return WriteBytes(Filename, String);
    }
}

bool FFileHelper::SaveArrayToFile(const std::vector<uint8_t>& Array, const std::string& Filename)
{
    return WriteBytes(Filename, std::string_view(reinterpret_cast<const char*>(Array.data()), Array.size()));
}
