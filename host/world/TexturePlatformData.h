#pragma once

// The texture's CPU-side data as the platform builds it: the size, the pixel format and one block of texel
// bytes per mip. Writers lock a mip's bulk data, write, unlock and then update the texture's resource, which
// takes the texels over for drawing.

#include "core/BulkData.h"
#include "world/PixelFormat.h"

#include <cstdint>
#include <vector>

struct FTexturePlatformMip
{
    int32_t SizeX = 0;
    int32_t SizeY = 0;
    FByteBulkData BulkData;
};

struct FTexturePlatformData
{
    int32_t SizeX = 0;
    int32_t SizeY = 0;
    EPixelFormat PixelFormat = PF_Unknown;
    std::vector<FTexturePlatformMip> Mips;
};
