#pragma once

// UTexture: an image the renderer samples, with its texels per mip level in one pixel format; UTexture2D a
// plain two-dimensional one, as imported with a mesh's materials or made at run time by CreateTransient,
// whose platform data scripts and services fill and then hand over with UpdateResource.

#include "core/Name.h"
#include "object/ObjectMacros.h"
#include "world/PixelFormat.h"
#include "world/Texture2DMipMap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct FTexturePlatformData;

// How the texture is filtered when sampled.
enum TextureFilter : uint8_t
{
    TF_Nearest = 0,
    TF_Bilinear = 1,
    TF_Trilinear = 2,
    TF_Default = 3, // the texture group's filter
};

class UTexture : public UObject
{
    GENERATED_BODY()

  public:
    // The texels hold sRGB-encoded colour.
    bool SRGB = true;
    // Mip levels left out when drawn.
    int32_t LODBias = 0;
    TextureFilter Filter = TF_Default;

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
    UTexture2D();
    ~UTexture2D() override;

    // A new transient texture with one mip of InSizeX x InSizeY texels in InFormat, zero bytes or a copy of
    // InImageData (which must then hold exactly the mip's bytes), and its platform data. Null (logged) for a
    // size that is not positive, an unknown format, a mip beyond what memory can address or image data of
    // another size.
    static UTexture2D* CreateTransient(int32_t InSizeX, int32_t InSizeY, EPixelFormat InFormat = PF_B8G8R8A8,
                                       const FName& InName = NAME_None,
                                       std::span<const uint8_t> InImageData = {});

    // The CPU-side texels of a texture made at run time; null for one that has none (an imported texture
    // holds only the texels it draws).
    FTexturePlatformData* GetPlatformData() const { return PlatformData.get(); }
    // Takes the platform data's texels over for drawing (the render resource). False, nothing changed, while
    // a mip is locked or when the texture has no platform data.
    bool UpdateResource();

    // The size of mip 0. Set with the texels; never saved (an asset file's image gives it).
    int32_t SizeX = 0;
    int32_t SizeY = 0;

  private:
    std::unique_ptr<FTexturePlatformData> PlatformData;
};
