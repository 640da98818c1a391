#pragma once

// Checks a glTF file's JSON before the reader library sees it, for what would make that library recurse
// without bound: JSON nested deeper than MaxGltfJsonNesting (in extras, say) and node hierarchies deeper than
// MaxGltfNodeDepth. The reader parses and builds both recursively, so a hostile file could exhaust the stack.
// Internal to the mesh-import room.

#include <cstdint>
#include <string>

inline constexpr uint32_t MaxGltfJsonNesting = 128;
inline constexpr uint32_t MaxGltfNodeDepth = 1000;

// bBinary: a .glb container (its JSON chunk is checked). False with the reason.
bool PrecheckGltfFile(const std::string& Path, bool bBinary, std::string& OutError);
