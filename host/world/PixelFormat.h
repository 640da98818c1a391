#pragma once

// The pixel formats textures and render targets hold their texels in, and the size of one texel.

#include <cstddef>
#include <cstdint>

enum EPixelFormat : uint8_t
{
    PF_Unknown = 0,
    PF_A32B32G32R32F = 1, // four floats per texel: R, G, B, A in memory
    PF_B8G8R8A8 = 2,      // four bytes per texel: B, G, R, A in memory (FColor)
    PF_G8 = 3,            // one byte
    PF_G16 = 4,           // one 16-bit unsigned value
    PF_FloatRGBA = 10,    // four half floats: R, G, B, A
    PF_R32_FLOAT = 20,    // one float
    PF_R8G8B8A8 = 30,     // four bytes: R, G, B, A in memory
};

// Bytes of one texel; 0 for PF_Unknown.
constexpr size_t GetPixelFormatBytes(EPixelFormat Format)
{
    switch (Format)
    {
    case PF_A32B32G32R32F:
        return 16;
    case PF_B8G8R8A8:
        return 4;
    case PF_G8:
        return 1;
    case PF_G16:
        return 2;
    case PF_FloatRGBA:
        return 8;
    case PF_R32_FLOAT:
        return 4;
    case PF_R8G8B8A8:
        return 4;
    default:
        return 0;
    }
}
