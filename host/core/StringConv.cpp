#include "core/StringConv.h"

namespace
{
void AppendUtf8(std::string& Out, char32_t CodePoint)
{
    if (CodePoint < 0x80)
    {
        Out += static_cast<char>(CodePoint);
    }
    else if (CodePoint < 0x800)
    {
        Out += static_cast<char>(0xC0 | (CodePoint >> 6));
        Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
    }
    else if (CodePoint < 0x10000)
    {
        Out += static_cast<char>(0xE0 | (CodePoint >> 12));
        Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
    }
    else
    {
        Out += static_cast<char>(0xF0 | (CodePoint >> 18));
        Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
    }
}

constexpr char32_t Replacement = 0xFFFD;
} // namespace

namespace StringConv
{
std::string Utf16ToUtf8(std::u16string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        const char16_t Unit = Text[Index];
        if (Unit >= 0xD800 && Unit <= 0xDBFF)
        {
            if (Index + 1 < Text.size() && Text[Index + 1] >= 0xDC00 && Text[Index + 1] <= 0xDFFF)
            {
                const char32_t High = Unit - 0xD800;
                const char32_t Low = Text[Index + 1] - 0xDC00;
                AppendUtf8(Out, 0x10000 + ((High << 10) | Low));
                ++Index;
            }
            else
            {
                AppendUtf8(Out, Replacement);
            }
        }
        else if (Unit >= 0xDC00 && Unit <= 0xDFFF)
        {
            AppendUtf8(Out, Replacement);
        }
        else
        {
            AppendUtf8(Out, Unit);
        }
    }
    return Out;
}

std::u16string Utf8ToUtf16(std::string_view Text)
{
    std::u16string Out;
    Out.reserve(Text.size());
    size_t Index = 0;
    while (Index < Text.size())
    {
        const unsigned char Lead = static_cast<unsigned char>(Text[Index]);
        int Extra = 0;
        char32_t CodePoint = 0;
        if (Lead < 0x80)
        {
            CodePoint = Lead;
        }
        else if ((Lead & 0xE0) == 0xC0)
        {
            CodePoint = Lead & 0x1F;
            Extra = 1;
        }
        else if ((Lead & 0xF0) == 0xE0)
        {
            CodePoint = Lead & 0x0F;
            Extra = 2;
        }
        else if ((Lead & 0xF8) == 0xF0)
        {
            CodePoint = Lead & 0x07;
            Extra = 3;
        }
        else
        {
            Out += static_cast<char16_t>(Replacement);
            ++Index;
            continue;
        }
        bool bValid = true;
        for (int Step = 1; Step <= Extra && bValid; ++Step)
        {
            if (Index + Step >= Text.size())
            {
                bValid = false;
                break;
            }
            const unsigned char Next = static_cast<unsigned char>(Text[Index + Step]);
            if ((Next & 0xC0) != 0x80)
            {
                bValid = false;
                break;
            }
            CodePoint = (CodePoint << 6) | (Next & 0x3F);
        }
        if (!bValid || CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF))
        {
            Out += static_cast<char16_t>(Replacement);
            ++Index;
            continue;
        }
        Index += static_cast<size_t>(Extra) + 1;
        if (CodePoint >= 0x10000)
        {
            CodePoint -= 0x10000;
            Out += static_cast<char16_t>(0xD800 + (CodePoint >> 10));
            Out += static_cast<char16_t>(0xDC00 + (CodePoint & 0x3FF));
        }
        else
        {
            Out += static_cast<char16_t>(CodePoint);
        }
    }
    return Out;
}
} // namespace StringConv

namespace StringConv
{
std::string ShownInMessage(std::string_view Text)
{
    constexpr size_t Limit = 200;
    size_t Characters = 0;
    std::string Out = "\"";
    for (size_t Index = 0; Index < Text.size(); ++Index)
    {
        const unsigned char Byte = static_cast<unsigned char>(Text[Index]);
        Characters += (Byte & 0xC0) != 0x80 ? 1 : 0; // continuation bytes belong to the character before
        if (Characters > Limit)
        {
            continue; // counted for the length, not shown
        }
        switch (Byte)
        {
        case '\0':
            Out += "\\0";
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
        case '"':
            Out += "\\\"";
            break;
        case '\\':
            Out += "\\\\";
            break;
        default:
            if (Byte < 0x20 || Byte == 0x7F)
            {
                static const char Hex[] = "0123456789abcdef";
                Out += "\\x";
                Out += Hex[Byte >> 4];
                Out += Hex[Byte & 15];
            }
            else
            {
                Out += static_cast<char>(Byte);
            }
        }
    }
    Out += "\"";
    if (Characters > Limit)
    {
        Out += "... (" + std::to_string(Characters) + " characters)";
    }
    return Out;
}
} // namespace StringConv
