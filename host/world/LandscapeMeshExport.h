#pragma once

// The heightfield of one landscape component turned into triangles: pure mathematics over plain arrays, no
// objects. Used by ALandscapeProxy::ExportToRawMesh.
//
// A component of N quads a side has (N+1)^2 height samples, row-major (index Y*(N+1)+X); a sample's height in
// local units is (Sample - 32768) / 128. Its quads sit at (SectionBase + quad coordinate) in the proxy's
// local frame, one unit per quad; the proxy's transform scales that into centimetres.
//
// LOD k samples every 2^k-th row and column. The last row and column are always sampled, so a size that 2^k
// does not divide ends in a narrower strip of LOD-quads and the whole component stays covered. k is clamped
// to 0..floor(log2(N)), so at least one LOD-quad remains. A LOD-quad is left out when any quad it covers is a
// hole. Every kept LOD-quad is two triangles (front side up). Vertices are welded inside a component (one
// vertex and one vertex instance per sample used), not across components. Normals come from the
// full-resolution heightfield by central differences (one-sided at the component's edges), then through the
// output transform's rotation and inverse scale, so they stay perpendicular to the surface under non-uniform
// scale.

#include "core/Math/Transform.h"
#include "world/MeshDescription.h"

#include <cstdint>
#include <vector>

// Texture coordinates written to channel 0.
enum class ELandscapeUVMapping : uint8_t
{
    None,                  // zeros
    RelativeToProxyXY,     // the local X, Y in quads: one unit of texture space per quad, continuous across
                           // components
    NormalizedToComponent, // 0..1 across each component
};

namespace LandscapeHeights
{
inline constexpr uint16_t ZeroHeight = 32768;
inline constexpr double ZScale = 1.0 / 128.0; // local units per height step

inline double ToLocalZ(uint16_t Sample)
{
    return (static_cast<double>(Sample) - ZeroHeight) * ZScale;
}
} // namespace LandscapeHeights

// One component's data, borrowed from the component for the length of a call.
struct FLandscapeHeightfieldView
{
    int32_t ComponentSizeQuads = 0;
    int32_t SectionBaseX = 0;
    int32_t SectionBaseY = 0;
    const std::vector<uint16_t>* Heights = nullptr; // (N+1)^2
    const std::vector<uint8_t>* Visibility =
        nullptr; // N^2, or empty (or null) for no holes; above 127 is a hole
};

namespace LandscapeMeshExport
{
// The LOD actually used for a component of ComponentSizeQuads quads.
int32_t ClampLOD(int32_t ComponentSizeQuads, int32_t LOD);
// The sampled rows (and columns) at that LOD: 0, 2^k, 2*2^k, ..., ending with ComponentSizeQuads.
std::vector<int32_t> SampledLines(int32_t ComponentSizeQuads, int32_t LOD);
// False with the reason when the arrays do not match the size.
bool CheckView(const FLandscapeHeightfieldView& View, std::string& OutWhy);

// Appends the component's triangles to Out (View must pass CheckView). ToOutput maps the proxy's local frame
// to the output frame (identity for proxy-relative output); a mirroring transform keeps the front side up by
// reversing the winding. Out keeps at least one texture-coordinate channel.
void AppendComponent(const FLandscapeHeightfieldView& View, int32_t LOD, const FTransform& ToOutput,
                     ELandscapeUVMapping UVMapping, int32_t PolygonGroup, FMeshDescription& Out);
} // namespace LandscapeMeshExport
