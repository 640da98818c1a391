#pragma once

// FImageUtils: image helpers of the engine; PNG compression of 8-bit colour here (libpng).

#include "core/Math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

class FImageUtils
{
  public:
    // Compresses Width x Height colours (rows top to bottom, alpha kept) into a PNG file's bytes in OutPng.
    // False, with OutPng empty and the reason logged (and in OutError when given), for a size that does not
    // match the pixels.
    static bool PNGCompressImageArray(int32_t Width, int32_t Height, const std::vector<FColor>& Pixels,
                                      std::vector<uint8_t>& OutPng, std::string* OutError = nullptr);
};
