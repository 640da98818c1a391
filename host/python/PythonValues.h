#pragma once

// Conversions between Python values and reflected values for calls into reflected functions and property
// access. Internal to the Python plug-in.
//
// Values in memory cross directly where Python has a form for them: numbers, text, structs of numbers (a
// tuple of their members in declaration order) and arrays of those (a bytearray of the elements as they lie
// in memory, python/RawLayout.h). Everything else crosses in the value form (JSON, as level files hold it).

#include <nlohmann/json.hpp>
#include <pybind11/pybind11.h>

#include <string>

class FPropertyType;

namespace PythonValues
{
pybind11::object ToPython(const nlohmann::json& Value);
// Accepts None, bool, int, float, str, list, tuple and dict with str keys; raises TypeError otherwise.
nlohmann::json ToJson(pybind11::handle Value);

// A value in memory of Type as Python receives it.
pybind11::object ToPythonDirect(const FPropertyType* Type, const void* Value);
// The same for a value about to be destroyed (a call's result): a non-empty array of raw elements is moved
// into an FNativeArray (python/NativeArray.h) rather than copied.
pybind11::object ToPythonTaking(const FPropertyType* Type, void* Value);

// Whether NaN and infinity are refused while the value is written (function arguments), or left for the
// edit pipeline to refuse with its own message (property writes).
enum class ENonFinite
{
    Refuse,
    Keep,
};
// Writes a Python value into Slot, a constructed value of Type: a tuple of members for a struct of numbers, a
// buffer of elements (bytearray, bytes, a C-contiguous NumPy array) for an array of them, anything else in
// the value form. False with Error worded as the value form words it; Slot may be partly written then.
bool FromPythonDirect(pybind11::handle Value, const FPropertyType* Type, void* Slot, ENonFinite NonFinite,
                      std::string& Error);
// The value form of a Python value meant for Type: a tuple of a struct's members becomes an object of them.
nlohmann::json ToJsonFor(pybind11::handle Value, const FPropertyType* Type);
} // namespace PythonValues
