#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text is UTF-8 in std::string throughout the host; these convert at the edges.
namespace StringConv
{
// Invalid sequences (lone surrogates) become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view Text);
std::u16string Utf8ToUtf16(std::string_view Text);
// A value as an error message shows it: quoted, control characters and NUL escaped (\n, \0, \x1b), and
// beyond 200 characters cut short with its length ("aaa..." (5000 characters)).
std::string ShownInMessage(std::string_view Text);
} // namespace StringConv

// The UTF-8 bytes of a text, as a C string would carry them: the conversion stops at the first NUL character.
class FTCHARToUTF8
{
  public:
    explicit FTCHARToUTF8(std::string_view Text) : Bytes(Text.substr(0, Text.find('\0'))) {}
    const char* Get() const { return Bytes.c_str(); }
    int32_t Length() const { return static_cast<int32_t>(Bytes.size()); }

  private:
    std::string Bytes;
};
