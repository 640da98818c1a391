#pragma once

// CubemapHelpers: a cube render target unwrapped into one long-lat panorama (CubeFaces.h gives the mapping).

#include "core/Math/IntPoint.h"
#include "world/PixelFormat.h"

#include <cstdint>
#include <string>
#include <vector>

class UTextureRenderTargetCube;

namespace CubemapHelpers
{
// Unwraps the six S x S faces of CubeTarget into 2S x S texels of the target's own format (rows top to
// bottom), each pixel sampled bilinearly within the face its centre's direction meets. False, with the
// outputs emptied, when the target is missing, has no texels yet or holds a format without colour.
bool GenerateLongLatUnwrap(const UTextureRenderTargetCube* CubeTarget, std::vector<uint8_t>& BitsOut,
                           FIntPoint& SizeOut, EPixelFormat& FormatOut);
// As above, with the reason for a refusal.
bool GenerateLongLatUnwrap(const UTextureRenderTargetCube* CubeTarget, std::vector<uint8_t>& BitsOut,
                           FIntPoint& SizeOut, EPixelFormat& FormatOut, std::string& OutError);
} // namespace CubemapHelpers
