#pragma once

// The _unreal_core functions behind Python's @unreal.uclass() and @unreal.uproperty(): classes and their
// properties defined from a script, registered with the object model (object/ScriptDefinedClass.h).

#include <pybind11/pybind11.h>

void AddScriptDefinedTypeBindings(pybind11::module_& Module);
