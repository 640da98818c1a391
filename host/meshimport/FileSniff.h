#pragma once

// Tells from a file's first bytes whether it is what its extension says, so that a PNG named .gltf or
// text named .glb gets a message saying so rather than the reader library's generic refusal.

#include <string>
#include <string_view>

enum class EMeshFileFormat
{
    GltfJson,   // .gltf
    GltfBinary, // .glb
    Obj,        // .obj
    Other,      // anything else: left to the reader library
};

// Extension with or without the dot, any case.
EMeshFileFormat MeshFileFormatFromExtension(std::string_view Extension);

// "a PNG image", "a binary glTF file", "JSON text", "text", "binary data", ...
std::string DescribeFileStart(std::string_view Head);

// Empty when Head (the first bytes of the file, up to a kilobyte) fits Format; otherwise why not.
std::string CheckFileStart(EMeshFileFormat Format, std::string_view Head);
