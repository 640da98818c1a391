#include "object/ScriptNames.h"

#include <array>
#include <cctype>

namespace ScriptNames
{
std::string ToSnakeCase(std::string_view Name, bool bIsBool)
{
    if (bIsBool && Name.size() > 1 && Name[0] == 'b' && std::isupper(static_cast<unsigned char>(Name[1])))
    {
        Name.remove_prefix(1);
    }
    auto IsUpper = [](char C) { return std::isupper(static_cast<unsigned char>(C)) != 0; };
    auto IsLower = [](char C) { return std::islower(static_cast<unsigned char>(C)) != 0; };
    std::string Result;
    Result.reserve(Name.size() + 8);
    for (size_t Index = 0; Index < Name.size(); ++Index)
    {
        const char C = Name[Index];
        if (IsUpper(C) && Index > 0 && Result.back() != '_')
        {
            const char Previous = Name[Index - 1];
            const bool bNextLower = Index + 1 < Name.size() && IsLower(Name[Index + 1]);
            // A word starts after a lower-case letter, or at the last capital of an acronym ("URLPath").
            if (IsLower(Previous) || (IsUpper(Previous) && bNextLower))
            {
                Result += '_';
            }
        }
        Result += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    }
    // A name Python reserves takes a trailing underscore, as scripts write it ("bAsync" -> "async_").
    static constexpr std::array<std::string_view, 35> Reserved = {
        "and",  "as",     "assert", "async",  "await",  "break",   "class",    "continue", "def",
        "del",  "elif",   "else",   "except", "false",  "finally", "for",      "from",     "global",
        "if",   "import", "in",     "is",     "lambda", "none",    "nonlocal", "not",      "or",
        "pass", "raise",  "return", "true",   "try",    "while",   "with",     "yield"};
    for (const std::string_view Word : Reserved)
    {
        if (Result == Word)
        {
            Result += '_';
            break;
        }
    }
    return Result;
}
} // namespace ScriptNames
