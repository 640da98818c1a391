#pragma once

// Conversions between Python values and JSON for calls into reflected functions. Internal to the Python
// plug-in.

#include <nlohmann/json.hpp>
#include <pybind11/pybind11.h>

namespace PythonValues
{
pybind11::object ToPython(const nlohmann::json& Value);
// Accepts None, bool, int, float, str, list, tuple and dict with str keys; raises TypeError otherwise.
nlohmann::json ToJson(pybind11::handle Value);
} // namespace PythonValues
