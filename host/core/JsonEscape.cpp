#include "core/JsonEscape.h"

namespace JsonEscape
{
namespace
{
constexpr char Hex[] = "0123456789abcdef";
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

void AppendUnicodeEscape(std::string& Out, unsigned Code)
{
    Out += "\\u";
    Out += Hex[(Code >> 12) & 0xF];
    Out += Hex[(Code >> 8) & 0xF];
    Out += Hex[(Code >> 4) & 0xF];
    Out += Hex[Code & 0xF];
}

// True for the ASCII characters the set escapes.
bool NeedsEscape(unsigned char C, bool bScript)
{
    return C < 0x20 || C == '"' || C == '\\' || (bScript && (C == '/' || C == '\''));
}

void AppendAsciiEscape(std::string& Out, unsigned char C)
{
    switch (C)
    {
    case '"':
        Out += "\\\"";
        break;
    case '\\':
        Out += "\\\\";
        break;
    case '/':
        Out += "\\/";
        break;
    case '\b':
        Out += "\\b";
        break;
    case '\f':
        Out += "\\f";
        break;
    case '\n':
        Out += "\\n";
        break;
    case '\r':
        Out += "\\r";
        break;
    case '\t':
        Out += "\\t";
        break;
    default:
        AppendUnicodeEscape(Out, C);
        break;
    }
}

// Length of the valid UTF-8 sequence at the start of Bytes (not empty), or 0 when it is invalid; then
// InvalidLength is the length of its maximal invalid subpart (at least 1).
size_t ValidSequenceLength(std::string_view Bytes, size_t& InvalidLength)
{
    const auto At = [&Bytes](size_t I) { return static_cast<unsigned char>(Bytes[I]); };
    const unsigned char Lead = At(0);
    size_t Length = 0;
    unsigned char SecondLow = 0x80;
    unsigned char SecondHigh = 0xBF;
    if (Lead < 0x80)
    {
        return 1;
    }
    if (Lead >= 0xC2 && Lead <= 0xDF)
    {
        Length = 2;
    }
    else if (Lead >= 0xE0 && Lead <= 0xEF)
    {
        Length = 3;
        SecondLow = Lead == 0xE0 ? 0xA0 : 0x80;  // shorter forms are overlong
        SecondHigh = Lead == 0xED ? 0x9F : 0xBF; // ED A0..BF encode surrogates
    }
    else if (Lead >= 0xF0 && Lead <= 0xF4)
    {
        Length = 4;
        SecondLow = Lead == 0xF0 ? 0x90 : 0x80;  // shorter forms are overlong
        SecondHigh = Lead == 0xF4 ? 0x8F : 0xBF; // above U+10FFFF
    }
    else
    {
        // A continuation byte, an overlong lead C0/C1 or a byte F5..FF.
        InvalidLength = 1;
        return 0;
    }
    size_t Taken = 1;
    if (Taken < Bytes.size() && At(Taken) >= SecondLow && At(Taken) <= SecondHigh)
    {
        ++Taken;
        while (Taken < Length && Taken < Bytes.size() && At(Taken) >= 0x80 && At(Taken) <= 0xBF)
        {
            ++Taken;
        }
    }
    if (Taken == Length)
    {
        return Length;
    }
    InvalidLength = Taken;
    return 0;
}
} // namespace

bool AppendBody(std::string& Out, std::string_view Text, FJsonEscapePolicy Policy)
{
    const bool bScript = Policy.Escape == EJsonEscapeSet::Script;
    const size_t Start = Out.size();
    const size_t Size = Text.size();
    Out.reserve(Start + Size);
    // Characters written as they are accumulate in a run that is copied in one go.
    size_t RunStart = 0;
    size_t I = 0;
    const auto Flush = [&](size_t End) { Out.append(Text.data() + RunStart, End - RunStart); };
    while (I < Size)
    {
        const unsigned char C = static_cast<unsigned char>(Text[I]);
        if (C < 0x80)
        {
            if (NeedsEscape(C, bScript))
            {
                Flush(I);
                AppendAsciiEscape(Out, C);
                RunStart = I + 1;
            }
            ++I;
            continue;
        }
        size_t InvalidLength = 0;
        const size_t Length = ValidSequenceLength(Text.substr(I), InvalidLength);
        if (Length == 0)
        {
            if (Policy.InvalidUtf8 == EInvalidUtf8::Fail)
            {
                Out.resize(Start);
                return false;
            }
            Flush(I);
            Out += Replacement;
            I += InvalidLength;
            RunStart = I;
            continue;
        }
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
        if (bScript && C == 0xE2 && Text[I + 1] == '\x80' && (Text[I + 2] == '\xA8' || Text[I + 2] == '\xA9'))
        {
            Flush(I);
            AppendUnicodeEscape(Out, Text[I + 2] == '\xA8' ? 0x2028 : 0x2029);
            RunStart = I + Length;
        }
        I += Length;
    }
    Flush(Size);
    return true;
}

bool AppendQuoted(std::string& Out, std::string_view Text, FJsonEscapePolicy Policy)
{
    const size_t Start = Out.size();
    Out += '"';
    if (!AppendBody(Out, Text, Policy))
    {
        Out.resize(Start);
        return false;
    }
    Out += '"';
    return true;
}

std::string Body(std::string_view Text, EJsonEscapeSet Escape)
{
    std::string Out;
    AppendBody(Out, Text, {EInvalidUtf8::Replace, Escape});
    return Out;
}

std::string Quoted(std::string_view Text, EJsonEscapeSet Escape)
{
    std::string Out;
    AppendQuoted(Out, Text, {EInvalidUtf8::Replace, Escape});
    return Out;
}
} // namespace JsonEscape
