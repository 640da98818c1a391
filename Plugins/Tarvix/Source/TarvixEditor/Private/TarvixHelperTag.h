#pragma once
// The tag every helper actor the module creates carries, for the Python layer and for scripts that look for
// helper actors; the module never reads it back.

inline constexpr const char* TarvixHelperTag = "TarvixInspectorHelper";
