#pragma once

// UTexture: an image asset the renderer samples; UTexture2D a plain two-dimensional one. Only the settings are
// kept: no pixels are needed by anything the host runs yet.

#include "object/ObjectMacros.h"

#include <cstdint>

class UTexture : public UObject
{
    GENERATED_BODY()

  public:
    // The texels hold sRGB-encoded colour.
    bool SRGB = true;
    // Mip levels left out when drawn.
    int32_t LODBias = 0;
};

class UTexture2D : public UTexture
{
    GENERATED_BODY()

  public:
    int32_t SizeX = 0;
    int32_t SizeY = 0;
};
