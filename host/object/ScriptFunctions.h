#pragma once

// Module-level script functions (unreal.get_editor_subsystem, unreal.load_object, ...): any room registers
// one here without linking Python; the Python plug-in exposes every registered function on the `unreal`
// module.

#include "object/Function.h"

#include <string>
#include <vector>

namespace FScriptFunctions
{
// Registers (or replaces) the function under its Python name; FUNC_Static is added.
void Register(const std::string& PythonName, UFunction Function);
void Unregister(const std::string& PythonName);
// A copy of the record (the registry may change while the caller runs it); null when there is none.
std::shared_ptr<const UFunction> Find(const std::string& PythonName);
std::vector<std::string> GetNames();
} // namespace FScriptFunctions
