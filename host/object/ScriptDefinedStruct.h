#pragma once

// Structs a script defines at run time (Python's @unreal.ustruct()): value types laid out from their fields'
// types, registered like the engine's structs, so properties, level files and scripts hold them by value.

#include <string>
#include <utility>
#include <vector>

class FPropertyType;
class UScriptStruct;

namespace FScriptDefinedStructs
{
// One field: its name and type, in declaration order.
using FScriptField = std::pair<std::string, const FPropertyType*>;

// Defines (or, when a script runs again, redefines) the struct Name in the script-defined package. Null with
// the reason when Name or a field name cannot name one, the engine has a struct of that name, or a field has
// no type.
UScriptStruct* DefineStruct(const std::string& Name, const std::vector<FScriptField>& Fields,
                            std::string& OutError);
} // namespace FScriptDefinedStructs
