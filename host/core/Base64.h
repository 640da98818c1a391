#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EBase64Mode
{
    Standard,
    UrlSafe
};

// RFC 4648 Base64: Standard uses "+/" with "=" padding, UrlSafe "-_" without padding; never line breaks.
struct FBase64
{
    static std::string Encode(const uint8_t* Source, size_t Length, EBase64Mode Mode = EBase64Mode::Standard);
    static std::string Encode(std::string_view Bytes, EBase64Mode Mode = EBase64Mode::Standard);

    // False (OutDest empty) for characters outside the alphabet or a bad length or padding.
    static bool Decode(std::string_view Source, std::vector<uint8_t>& OutDest,
                       EBase64Mode Mode = EBase64Mode::Standard);
    static bool Decode(std::string_view Source, std::string& OutDest,
                       EBase64Mode Mode = EBase64Mode::Standard);
};
