#pragma once

#include <string>
#include <string_view>

// Script-facing names, as scripts of the editor see reflected names.
namespace ScriptNames
{
// "GetCameraCalibration" -> "get_camera_calibration", "LoadURL" -> "load_url", "Vector2D" -> "vector2d";
// a bool's "b" prefix is dropped: "bIsEnabled" -> "is_enabled"; a word Python reserves takes a trailing
// underscore: "bAsync" -> "async_", "Class" -> "class_".
std::string ToSnakeCase(std::string_view Name, bool bIsBool = false);
} // namespace ScriptNames
