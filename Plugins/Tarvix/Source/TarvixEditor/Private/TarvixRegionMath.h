#pragma once
// An unknown region's box: the engine's centimetre bounds plus the world's origin offset, in metres, with Y negated
// (a right-handed Z-up frame); the size is the full extent and is never negated.

#include "core/Math/Vector.h"

#include <array>
#include <cstdint>

namespace TarvixRegions
{
    struct FRegion
    {
        std::array<double, 3> Center{};
        std::array<double, 3> Size{};
    };

    inline FRegion MakeRegion(const FVector& Min, const FVector& Max, int32_t OriginX, int32_t OriginY, int32_t OriginZ)
    {
        FRegion Region;
        Region.Center = {((Min.X + Max.X) * 0.5 + OriginX) * 0.01, -(((Min.Y + Max.Y) * 0.5 + OriginY) * 0.01),
                         ((Min.Z + Max.Z) * 0.5 + OriginZ) * 0.01};
        Region.Size = {(Max.X - Min.X) * 0.01, (Max.Y - Min.Y) * 0.01, (Max.Z - Min.Z) * 0.01};
        return Region;
    }
}
