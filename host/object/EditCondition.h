#pragma once

// The details panel's edit conditions: small expressions over a property's siblings that say whether it may
// be edited now ("bEnabled", "!bLocked", "CameraCategory == 11", "Mode != EMode::Off && Count >= 2",
// "false"). Grammar: or-expressions of and-expressions of unary terms; a term is "!" term, "(" expression
// ")", "true", "false", a bool property, or a bool, integer or enum property compared (==, !=, <, <=, >, >=)
// with a literal (an integer, true or false, or an enum entry "EEnum::Entry" or "Entry"). Anything else, and
// a name the object does not have, is an error: a condition nobody can evaluate never lets an edit through.
//
// The parser and evaluator see the object only through a lookup of operands by name, so they are tested
// without objects; FPropertyEdit looks the names up in the object's class.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The value of a name in a condition.
struct FEditConditionOperand
{
    enum class EKind
    {
        Bool,
        Integer,
        Enum,
    };
    EKind Kind = EKind::Bool;
    int64_t Value = 0;
    // For enums: the value of an entry by its name ("Entry", without the enum's prefix); empty when none.
    std::function<std::optional<int64_t>(std::string_view)> EnumValue;
};

// Finds a name's operand; an empty result with OutError set when the name is not a usable property.
using FEditConditionLookup =
    std::function<std::optional<FEditConditionOperand>(std::string_view Name, std::string& OutError)>;

struct FEditConditionResult
{
    bool bOk = false;    // the condition parsed and every name resolved
    bool bValue = false; // what it evaluated to (when bOk)
    std::string Error;   // why not (when !bOk)
};

namespace FEditCondition
{
FEditConditionResult Evaluate(std::string_view Condition, const FEditConditionLookup& Lookup);
} // namespace FEditCondition
