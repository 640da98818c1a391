#pragma once

// One mip level of a two-dimensional texture: its size and its texels as bytes. Plain data, shared by the
// texture object and the pure sampling functions.

#include <cstdint>
#include <vector>

// One mip level's texels, rows top to bottom, SizeX * SizeY * GetPixelFormatBytes(format) bytes.
struct FTexture2DMipMap
{
    int32_t SizeX = 0;
    int32_t SizeY = 0;
    std::vector<uint8_t> Bytes;
};
