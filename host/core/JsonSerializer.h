#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The JSON object model is nlohmann::ordered_json, which keeps keys in the order they were first set.
using FJsonValue = nlohmann::ordered_json;

enum class EJsonPrintPolicy
{
    Pretty,
    Condensed
};

// Writes JSON text in the result writer's forms.
//   Pretty:    line ends CR LF, one tab per nesting level, "key": value, "{}" and "[]" for empty containers,
//              no line end after the last bracket.
//   Condensed: no whitespace at all.
// Integers print as integers, other numbers with "%.17g" (a non-finite number prints as null, which JSON can
// carry), strings with standard JSON escaping and raw UTF-8 (JsonEscape.h; text that is not UTF-8 is
// replaced).
struct FJsonSerializer
{
    static std::string Serialize(const FJsonValue& Value, EJsonPrintPolicy Policy = EJsonPrintPolicy::Pretty);
    // Plain nlohmann::json keeps its keys sorted by name.
    static std::string Serialize(const nlohmann::json& Value,
                                 EJsonPrintPolicy Policy = EJsonPrintPolicy::Pretty);

    static std::string FormatNumber(double Value); // "%.17g"
};
