#pragma once
// The evaluated mesh snapshot's pure parts: the world-vertex rule, the mirror test, the finiteness check and
// the snapshot file's exact text. No engine types beyond the math value types.

#include "core/Math/Transform.h"
#include "core/Math/Vector.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TarvixSnapshot
{
// The snapshot's coordinate system name and format number.
inline constexpr std::string_view CoordinateSystem = "WORLD_UE_LEFT_HANDED_Z_UP_CENTIMETERS";
inline constexpr int64_t Schema = 1;
// The single-precision 1e-8, widened: the singular-scale and degenerate-normal threshold.
inline constexpr double Tolerance = static_cast<double>(1e-8f);

struct FVertex
{
    FVector Position;                                 // world space, centimetres
    FVector Normal;                                   // world space, unit length or exactly zero
    std::array<float, 2> UV{0.0f, 0.0f};              // the first texture-coordinate channel, unchanged
    std::array<uint8_t, 4> Color{255, 255, 255, 255}; // R, G, B, A
};

// What a surface adapter delivers.
struct FSurfaceGeometry
{
    std::vector<FVertex> Vertices;
    std::vector<std::array<int32_t, 3>> Triangles; // output winding order
    std::string GeometrySource;                    // "static", "evaluated_skeletal", ...
    bool bHasColors = false;                       // every vertex carries a real source colour
    std::string FidelityNote;                      // Landscape adapter only
};

// position = R(S * p) + t; normal = R(n / S) normalised, or zero when its squared length is not above
// Tolerance (or not a number); uv and colour copied.
FVertex MakeWorldVertex(const FVector& LocalPosition, const FVector& LocalNormal, std::array<float, 2> UV,
                        std::array<uint8_t, 4> Color, const FTransform& Transform);

// Whether a transform with this scale mirrors (Sx * Sy * Sz < 0; exactly 0 is not mirrored). Mirroring
// adapters emit triangles with their second and third corners swapped.
bool IsMirrored(const FVector& Scale);
// The smallest absolute scale component is at most Tolerance (a non-number scale is not singular).
bool IsSingularScale(const FVector& Scale);

// Every position, normal and uv (widened) is finite.
bool IsFinite(const FSurfaceGeometry& Geometry);

// What the fidelity scan asks of one material: its path name, whether its base material has world position
// offset connected, whether it reports shader displacement, and its blend mode class.
enum class EBlendClass : uint8_t
{
    Opaque,
    Masked,
    Other
};
struct FMaterialFacts
{
    std::string PathName;
    bool bBaseWorldPositionOffset = false;
    bool bDisplacement = false;
    EBlendClass Blend = EBlendClass::Opaque;
};
inline constexpr std::string_view DisplacementReason = "shader displacement/WPO requires baked geometry: ";
inline constexpr std::string_view TransparencyReason =
    "masked/transparent surface requires an explicit opaque reconstruction proxy: ";

// The reasons, in material order: displacement/WPO first, then a non-opaque blend mode (a masked material on
// a Landscape component adds none).
std::vector<std::string> FidelityReasons(const std::vector<FMaterialFacts>& Materials, bool bLandscape);

// The snapshot file's compact JSON: keys in their fixed order, positions and normals as "%.17g", uvs as "%g"
// of the widened float, integers as "%lld", "vertex_colors" only when the geometry has colours.
std::string Serialize(std::string_view ComponentPath, int32_t LODIndex, const FSurfaceGeometry& Geometry);
} // namespace TarvixSnapshot
