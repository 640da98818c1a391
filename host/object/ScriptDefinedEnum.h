#pragma once

// Enums a script defines at run time (Python's @unreal.uenum() with unreal.uvalue() members): registered like
// the engine's enums, their values held in one byte as the real editor holds script-defined enums.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FPropertyType;
class UEnum;

namespace FScriptDefinedEnums
{
// One entry: its name and value (0 to 255), with its metadata.
struct FScriptEntry
{
    std::string Name;
    int64_t Value = 0;
    std::vector<std::pair<std::string, std::string>> Metadata;
};

// Defines (or, when a script runs again, redefines) the enum Name. Null with the reason when a name cannot
// name it, the engine has an enum of that name, a value is outside 0 to 255, or two entries share a name or a
// value.
UEnum* DefineEnum(const std::string& Name, const std::vector<FScriptEntry>& Entries, std::string& OutError);

// The value type of a script-defined enum (null for any other enum).
const FPropertyType* ValueTypeOf(const UEnum* Enum);
} // namespace FScriptDefinedEnums
