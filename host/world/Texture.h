#pragma once

// UTexture: an image the renderer samples, with its texels per mip level in one pixel format; UTexture2D a
// plain two-dimensional one, as imported with a mesh's materials.

#include "object/ObjectMacros.h"
#include "world/PixelFormat.h"
#include "world/Texture2DMipMap.h"

#include <cstdint>
#include <vector>

class UTexture : public UObject
{
    GENERATED_BODY()

  public:
    // The texels hold sRGB-encoded colour.
    bool SRGB = true;
    // Mip levels left out when drawn.
    int32_t LODBias = 0;

    // The texels: level 0 is the full image. Empty when the texture has none (a render target before Init).
    EPixelFormat GetPixelFormat() const { return PixelFormat; }
    const std::vector<FTexture2DMipMap>& GetMips() const { return Mips; }
    bool HasPixels() const { return !Mips.empty() && !Mips[0].Bytes.empty(); }
    // Replaces the texels; false (nothing changed) when a level's byte count does not match its size and
    // format.
    bool SetPixels(EPixelFormat InFormat, std::vector<FTexture2DMipMap> InMips);
    // Frees the texels (the engine frees the texture's render resource).
    virtual void ReleaseResource();

  protected:
    EPixelFormat PixelFormat = PF_Unknown;
    std::vector<FTexture2DMipMap> Mips;
};

class UTexture2D : public UTexture
{
    GENERATED_BODY()

  public:
    // The size of mip 0. Set with the texels; never saved (an asset file's image gives it).
    int32_t SizeX = 0;
    int32_t SizeY = 0;
};
