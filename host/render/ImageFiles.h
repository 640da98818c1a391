#pragma once

// Colour images on disk: four 32-bit float channels (R, G, B, A) as OpenEXR, for passes whose values must
// stay exact (world normals, linear colour).

#include "core/Math/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ImageFiles
{
// Writes Width x Height colours (rows top to bottom) as a ZIP-compressed OpenEXR file with float channels R,
// G, B and A. False with a message when the size does not match or the file cannot be written.
bool WriteRgbaEXR(const std::string& Path, int32_t Width, int32_t Height,
                  const std::vector<FLinearColor>& Pixels, std::string& OutError);
} // namespace ImageFiles
