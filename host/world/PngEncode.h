#pragma once

// PNG encoding through libpng into memory: one routine for every layout the host writes (8-bit BGRA colour,
// 16-bit grey), with libpng's default compression.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class EPngLayout : uint8_t
{
    BGRA8,  // four bytes per pixel, B, G, R, A in memory (FColor)
    Gray16, // one 16-bit value per pixel, native byte order
};

// Encodes Height rows of Width pixels, each row RowBytes apart starting at Pixels, as a PNG file's bytes in
// OutPng. False with a message for a bad size or when libpng fails; OutPng is then empty.
bool EncodePng(int32_t Width, int32_t Height, EPngLayout Layout, const void* Pixels, size_t RowBytes,
               std::vector<uint8_t>& OutPng, std::string& OutError);
