#pragma once

// Point textures for particle systems: the square side that holds a point count, one texel per point in
// order (texel i at row i / side, column i mod side), and the texels of the position and colour textures
// written straight into the mip memory. Pure functions over the math value types.

#include "core/Math/Color.h"
#include "core/Math/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

namespace Mesh2PointsTexelPacking
{
// The largest side whose texel buffer sizes stay within 32-bit signed arithmetic (23,170^2 = 536,848,900).
inline constexpr int32_t MaxSide = 23170;

// The smallest side of at least 1 with side * side >= NumPoints; 0 when NumPoints is not positive or needs a
// side beyond MaxSide.
inline int32_t SideForPointCount(int64_t NumPoints)
{
    if (NumPoints <= 0 || NumPoints > static_cast<int64_t>(MaxSide) * MaxSide)
    {
        return 0;
    }
    int64_t Side = static_cast<int64_t>(std::sqrt(static_cast<double>(NumPoints)));
    while (Side * Side < NumPoints)
    {
        ++Side;
    }
    while (Side > 1 && (Side - 1) * (Side - 1) >= NumPoints)
    {
        --Side;
    }
    return static_cast<int32_t>(Side);
}

// One texel of the position texture: four floats x, y, z, w.
struct FPositionTexel
{
    float X = 0.0f, Y = 0.0f, Z = 0.0f, W = 0.0f;
};
static_assert(sizeof(FPositionTexel) == 16);
static_assert(sizeof(FColor) == 4);

// Texel i = (x, y, z, 1) of point i in single precision; the texels past the points are zero. Out holds the
// whole mip (side * side texels).
inline void PackPositions(std::span<const FVector> Points, std::span<FPositionTexel> Out)
{
    const size_t Count = std::min(Points.size(), Out.size());
    for (size_t Index = 0; Index < Count; ++Index)
    {
        const FVector& Point = Points[Index];
        Out[Index] = FPositionTexel{static_cast<float>(Point.X), static_cast<float>(Point.Y),
                                    static_cast<float>(Point.Z), 1.0f};
    }
    std::memset(static_cast<void*>(Out.data() + Count), 0, (Out.size() - Count) * sizeof(FPositionTexel));
}

// Texel i = Colors[i], opaque white where Colors has no entry i, for the first NumPoints texels; the rest
// are zero. Colours past the point count are ignored.
inline void PackColors(size_t NumPoints, std::span<const FColor> Colors, std::span<FColor> Out)
{
    const size_t Count = std::min(NumPoints, Out.size());
    const size_t Given = std::min(Count, Colors.size());
    std::memcpy(static_cast<void*>(Out.data()), Colors.data(), Given * sizeof(FColor));
    for (size_t Index = Given; Index < Count; ++Index)
    {
        Out[Index] = FColor::White;
    }
    std::memset(static_cast<void*>(Out.data() + Count), 0, (Out.size() - Count) * sizeof(FColor));
}
} // namespace Mesh2PointsTexelPacking
