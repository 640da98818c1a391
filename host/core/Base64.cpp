#include "core/Base64.h"

namespace
{
const char* Alphabet(EBase64Mode Mode)
{
    return Mode == EBase64Mode::Standard ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
                                         : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

int ValueOf(char C, EBase64Mode Mode)
{
    if (C >= 'A' && C <= 'Z')
        return C - 'A';
    if (C >= 'a' && C <= 'z')
        return C - 'a' + 26;
    if (C >= '0' && C <= '9')
        return C - '0' + 52;
    if (C == (Mode == EBase64Mode::Standard ? '+' : '-'))
        return 62;
    if (C == (Mode == EBase64Mode::Standard ? '/' : '_'))
        return 63;
    return -1;
}
} // namespace

std::string FBase64::Encode(const uint8_t* Source, size_t Length, EBase64Mode Mode)
{
    const char* Table = Alphabet(Mode);
    std::string Out;
    Out.reserve((Length + 2) / 3 * 4);
    size_t Index = 0;
    for (; Index + 2 < Length; Index += 3)
    {
        const uint32_t Group = (Source[Index] << 16) | (Source[Index + 1] << 8) | Source[Index + 2];
        Out += Table[(Group >> 18) & 63];
        Out += Table[(Group >> 12) & 63];
        Out += Table[(Group >> 6) & 63];
        Out += Table[Group & 63];
    }
    const size_t Left = Length - Index;
    if (Left > 0)
    {
        const uint32_t Group = (Source[Index] << 16) | (Left == 2 ? Source[Index + 1] << 8 : 0);
        Out += Table[(Group >> 18) & 63];
        Out += Table[(Group >> 12) & 63];
        if (Left == 2)
        {
            Out += Table[(Group >> 6) & 63];
        }
        if (Mode == EBase64Mode::Standard)
        {
            Out.append(3 - Left, '=');
        }
    }
    return Out;
}

std::string FBase64::Encode(std::string_view Bytes, EBase64Mode Mode)
{
    return Encode(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), Mode);
}

bool FBase64::Decode(std::string_view Source, std::vector<uint8_t>& OutDest, EBase64Mode Mode)
{
    OutDest.clear();
    size_t Padding = 0;
    while (!Source.empty() && Source.back() == '=' && Padding < 2)
    {
        Source.remove_suffix(1);
        ++Padding;
    }
    if (Padding > 0 && (Source.size() + Padding) % 4 != 0)
    {
        return false;
    }
    if (Source.size() % 4 == 1)
    {
        return false;
    }
    OutDest.reserve(Source.size() * 3 / 4);
    uint32_t Group = 0;
    int Bits = 0;
    for (const char C : Source)
    {
        const int Value = ValueOf(C, Mode);
        if (Value < 0)
        {
            OutDest.clear();
            return false;
        }
        Group = (Group << 6) | static_cast<uint32_t>(Value);
        Bits += 6;
        if (Bits >= 8)
        {
            Bits -= 8;
            OutDest.push_back(static_cast<uint8_t>((Group >> Bits) & 0xFF));
        }
    }
    return true;
}

bool FBase64::Decode(std::string_view Source, std::string& OutDest, EBase64Mode Mode)
{
    std::vector<uint8_t> Bytes;
    const bool bOk = Decode(Source, Bytes, Mode);
    OutDest.assign(Bytes.begin(), Bytes.end());
    return bOk;
}
