#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IFileManager;

// How SaveStringToFile encodes the (UTF-8) text. AutoDetect and ForceAnsi write the UTF-8 bytes as they are;
// ForceUTF8 adds a byte-order mark; ForceUnicode writes UTF-16 LE with a byte-order mark.
enum class EEncodingOptions
{
    AutoDetect,
    ForceAnsi,
    ForceUnicode,
    ForceUTF8,
    ForceUTF8WithoutBOM
};

struct FFileHelper
{
    // Reads a text file into UTF-8: UTF-8 with or without a byte-order mark, UTF-16 LE or BE with a
    // byte-order mark. False when the file cannot be read, leaving Result empty.
    static bool LoadFileToString(std::string& Result, const std::string& Filename);
    static bool LoadFileToArray(std::vector<uint8_t>& Result, const std::string& Filename);

    // Writes the text, replacing any file and creating missing parent folders. False when it cannot be
    // written.
    static bool SaveStringToFile(std::string_view String, const std::string& Filename,
                                 EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect,
                                 IFileManager* FileManager = nullptr, uint32_t WriteFlags = 0);
    static bool SaveArrayToFile(const std::vector<uint8_t>& Array, const std::string& Filename);

    // The decoding LoadFileToString applies to a file's bytes.
    static std::string DecodeText(std::string_view Bytes);
};
