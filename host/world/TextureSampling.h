#pragma once

// Bilinear sampling of one mip level of 8-bit B, G, R, A texels (PF_B8G8R8A8) with wrap addressing: how the
// renderer reads a base-colour texture. Pure functions over plain data and the math types.
//
// Texture space: (0, 0) is the top left corner of the image and (1, 1) the bottom right, V pointing down as
// glTF defines it (and as imported UVs are). The centre of texel (X, Y) is at ((X + 0.5) / SizeX,
// (Y + 0.5) / SizeY). Coordinates outside [0, 1) wrap around (repeat).

#include "core/Math/Color.h"
#include "world/Texture2DMipMap.h"

#include <cstdint>

namespace TextureSampling
{
// The linear value of an 8-bit sRGB-encoded channel (the standard transfer function, from a table).
float SRGBByteToLinear(uint8_t Encoded);

// The colour at (U, V), blended from the four nearest texels. With bSRGB, R, G and B are decoded from sRGB to
// linear before they are blended; alpha is always linear (byte / 255). A mip whose bytes do not match its
// size gives opaque white, so that a texture without texels leaves the material's constant colour as it is;
// non-finite coordinates count as 0.
FLinearColor SampleBilinearWrap(const FTexture2DMipMap& Mip, double U, double V, bool bSRGB);
} // namespace TextureSampling
