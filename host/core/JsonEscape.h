#pragma once

// The one JSON string escaper: UTF-8 text in, the body or the quoted form of a JSON string out, with explicit
// policies for bytes that are not UTF-8 and for the characters escaped beyond what JSON requires.

#include <string>
#include <string_view>

// Bytes that are not valid UTF-8: overlong forms, encoded surrogates, code points above U+10FFFF, lone
// continuation bytes, truncated sequences.
enum class EInvalidUtf8
{
    Replace, // each maximal invalid subpart becomes one U+FFFD, as browsers and Python decode it
    Fail,    // the text is refused
};

// The characters escaped. Both sets escape '"', '\' and the C0 controls (\b \f \n \r \t by name, the others
// as \u00xx) and write every other character as raw UTF-8.
enum class EJsonEscapeSet
{
    Json,   // nothing else: the form a JSON library writes
    Script, // also "/" as "\/", "'" as "\u0027", U+2028 and U+2029 as "\u2028" and "\u2029": the body is safe
            // in a JavaScript string literal of either quote and inside an HTML script element
};

struct FJsonEscapePolicy
{
    EInvalidUtf8 InvalidUtf8 = EInvalidUtf8::Replace;
    EJsonEscapeSet Escape = EJsonEscapeSet::Json;
};

namespace JsonEscape
{
// Appends the escaped body of Text (no quotes). False, with Out unchanged, when Text is not valid UTF-8 and
// the policy is Fail.
bool AppendBody(std::string& Out, std::string_view Text, FJsonEscapePolicy Policy = {});

// Appends Text as a quoted JSON string. False, with Out unchanged, as AppendBody.
bool AppendQuoted(std::string& Out, std::string_view Text, FJsonEscapePolicy Policy = {});

// The body and the quoted string, invalid UTF-8 replaced.
std::string Body(std::string_view Text, EJsonEscapeSet Escape = EJsonEscapeSet::Json);
std::string Quoted(std::string_view Text, EJsonEscapeSet Escape = EJsonEscapeSet::Json);
} // namespace JsonEscape
