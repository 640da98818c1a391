#pragma once

// The result of importing a mesh file: plain arrays in the editor's frame (X forward, Y right, Z up,
// left-handed), still in the file's units (multiply by SourceUnitsToCentimetres for centimetres).
//
// Layout, as a mesh description holds it:
// - Positions: the distinct corner positions ("vertices"). Corners at exactly the same place after the
//   node transforms share one position, also across sub-meshes and node instances.
// - Vertex instances: one per distinct corner of a sub-mesh instance (position, normal, UVs, colour).
//   Every instance is used by at least one triangle; every position by at least one instance.
// - Triangles: three vertex-instance indices each, grouped by material into Sections.
// Winding: in the editor frame, cross(P1 - P0, P2 - P0) of a triangle points to its front side, the side
// its normals point to (as it did in the file's frame).

#include "meshimport/ImageDecode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FImportedVector2
{
    float X = 0.0f;
    float Y = 0.0f;
};

struct FImportedVector3
{
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

// Linear RGBA as stored in the file.
struct FImportedColor
{
    float R = 1.0f;
    float G = 1.0f;
    float B = 1.0f;
    float A = 1.0f;
};

// The triangles that use one material slot: [FirstTriangle, FirstTriangle + TriangleCount).
struct FImportedMeshSection
{
    std::string MaterialName;
    uint32_t FirstTriangle = 0;
    uint32_t TriangleCount = 0;
    uint32_t FileMaterialIndex = 0; // the material's index among the file's materials
};

// An image a material's base colour is read from, decoded to 8-bit BGRA (sRGB), top row first.
struct FImportedTexture
{
    // The image file relative to the mesh file's folder, '/'-separated ("textures/wood.png"), and its
    // canonical path; both empty when the mesh file embeds the image (a data URI or a glTF buffer view).
    std::string RelativePath;
    std::string SourceFile;
    // The encoded image (PNG or JPEG) as the mesh file embeds it; empty for an image file of its own.
    std::vector<uint8_t> EmbeddedBytes;
    EImageFileFormat Format = EImageFileFormat::Unknown;
    FDecodedImage Image;
};

// What a renderer needs of a section's material.
struct FImportedMaterial
{
    std::string Name; // the section's MaterialName
    // The constant base colour (glTF baseColorFactor, OBJ Kd with d as alpha); with a texture, the texture's
    // colour is multiplied by it.
    FImportedColor BaseColor;
    bool bNamesBaseColorTexture = false; // the file gives it a base-colour texture (read or not)
    int32_t BaseColorTexture = -1;       // index into Textures when the texture was read, else -1
    uint32_t BaseColorUVChannel = 0;     // the InstanceUVs channel the texture is mapped with
};

struct FImportedMesh
{
    std::vector<FImportedVector3> Positions;

    // Per vertex instance (all the same length).
    std::vector<uint32_t> InstancePositions;       // index into Positions
    std::vector<FImportedVector3> InstanceNormals; // unit length; zero where none could be had
    // Texture coordinates, one array per channel, each one entry per instance. Origin at the top left
    // (U right, V down). A sub-mesh without a channel that another one has gets (0, 0) there.
    std::vector<std::vector<FImportedVector2>> InstanceUVs;
    // Empty when no sub-mesh has vertex colours; otherwise one per instance (white where missing).
    std::vector<FImportedColor> InstanceColors;

    std::vector<uint32_t> Triangles; // three vertex-instance indices per triangle
    std::vector<FImportedMeshSection> Sections;
    // One per section, in the same order.
    std::vector<FImportedMaterial> Materials;
    // The base-colour images the materials use (each once).
    std::vector<FImportedTexture> Textures;

    // What one unit of Positions measures in centimetres, as the format defines it (glTF: metres, so
    // 100; OBJ has no unit: 1). Not applied to Positions.
    double SourceUnitsToCentimetres = 1.0;
    std::string SourceFormat;          // "glTF", "OBJ", or the file's extension for other formats
    std::vector<std::string> Warnings; // what the reader reported but tolerated
    // One message per base-colour texture that could not be read (the material keeps its constant colour).
    std::vector<std::string> TextureWarnings;

    size_t NumTriangles() const { return Triangles.size() / 3; }
    size_t NumInstances() const { return InstancePositions.size(); }
};
