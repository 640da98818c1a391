#pragma once
// An unknown region's box: the engine's centimetre bounds plus the world's origin offset, in metres, with Y
// negated (a right-handed Z-up frame); the size is the full extent and is never negated.

#include "core/Math/Vector.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace TarvixRegions
{
struct FRegion
{
    std::array<double, 3> Center{};
    std::array<double, 3> Size{};
};

// Half the sum and the difference of two centimetre values, in metres. Bounds near the largest double
// overflow when added or subtracted first; they are then scaled first, which keeps any finite input finite.
inline double MidMetres(double Min, double Max, int32_t Origin)
{
    const double Direct = ((Min + Max) * 0.5 + Origin) * 0.01;
    return std::isfinite(Direct) ? Direct : (Min * 0.005 + Max * 0.005) + Origin * 0.01;
}

inline double ExtentMetres(double Min, double Max)
{
    const double Direct = (Max - Min) * 0.01;
    return std::isfinite(Direct) ? Direct : Max * 0.01 - Min * 0.01;
}

inline FRegion MakeRegion(const FVector& Min, const FVector& Max, int32_t OriginX, int32_t OriginY,
                          int32_t OriginZ)
{
    FRegion Region;
    Region.Center = {MidMetres(Min.X, Max.X, OriginX), -MidMetres(Min.Y, Max.Y, OriginY),
                     MidMetres(Min.Z, Max.Z, OriginZ)};
    Region.Size = {ExtentMetres(Min.X, Max.X), ExtentMetres(Min.Y, Max.Y), ExtentMetres(Min.Z, Max.Z)};
    return Region;
}

// Only bounds that are themselves NaN or infinite give a region that is not finite; such a region is left out
// of the answer, which must stay JSON numbers.
inline bool IsFinite(const FRegion& Region)
{
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        if (!std::isfinite(Region.Center[Axis]) || !std::isfinite(Region.Size[Axis]))
        {
            return false;
        }
    }
    return true;
}
} // namespace TarvixRegions
