#pragma once

// Render targets: textures the renderer draws into. UTextureRenderTarget2D holds one image of SizeX x SizeY
// in the format its RenderTargetFormat names; UTextureRenderTargetCube six square faces. Their texels exist
// once the resource is made (UpdateResourceImmediate, or the first capture) and go with ReleaseResource.

#include "core/Math/Color.h"
#include "world/Texture.h"

#include <array>
#include <cstdint>

// The formats a 2D render target is created with.
enum ETextureRenderTargetFormat : uint8_t
{
    RTF_R8,
    RTF_RG8,
    RTF_RGBA8,
    RTF_RGBA8_SRGB,
    RTF_R16f,
    RTF_RG16f,
    RTF_RGBA16f,
    RTF_R32f,
    RTF_RG32f,
    RTF_RGBA32f,
    RTF_RGB10A2,
};

class UTextureRenderTarget : public UTexture
{
    GENERATED_BODY()

  public:
    FLinearColor ClearColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
};

class UTextureRenderTarget2D : public UTextureRenderTarget
{
    GENERATED_BODY()

  public:
    int32_t SizeX = 0;
    int32_t SizeY = 0;
    ETextureRenderTargetFormat RenderTargetFormat = RTF_RGBA16f;
    bool bForceLinearGamma = true;

    // Sets the size and a format (8-bit colour for LDR captures); the resource is made by the next update.
    void InitAutoFormat(uint32_t InSizeX, uint32_t InSizeY);
    void InitCustomFormat(uint32_t InSizeX, uint32_t InSizeY, EPixelFormat InFormat,
                          bool bInForceLinearGamma);
    // Makes the texels at the current size and format, filled with ClearColor when bClearRenderTarget (kept
    // otherwise, when the size and format did not change).
    void UpdateResourceImmediate(bool bClearRenderTarget = true);
    // The pixel format the texels are held in.
    EPixelFormat GetFormat() const;
    // The texels as 8-bit colours (float formats clamped and, for colour, display encoded); false without
    // texels.
    bool ReadPixels(std::vector<FColor>& OutPixels) const;
    // The texels as linear floats (8-bit sRGB decoded); false without texels.
    bool ReadLinearColorPixels(std::vector<FLinearColor>& OutPixels) const;
    // Replaces the texels with Pixels (SizeX * SizeY, linear), converted to the target's format.
    bool WriteLinearColorPixels(const std::vector<FLinearColor>& Pixels);
};

class UTextureRenderTargetCube : public UTextureRenderTarget
{
    GENERATED_BODY()

  public:
    // Each face is SizeX x SizeX.
    int32_t SizeX = 0;
    EPixelFormat OverrideFormat = PF_Unknown;
    bool bHDR = true;

    void Init(uint32_t InSizeX, EPixelFormat InFormat);
    void UpdateResourceImmediate(bool bClearRenderTarget = true);
    void ReleaseResource() override;
    EPixelFormat GetFormat() const;

    // The faces in the order +X, -X, +Y, -Y, +Z, -Z of the capture's frame (X forward, Y right, Z up), each
    // SizeX x SizeX texels, rows top to bottom; empty before the resource is made.
    const std::array<FTexture2DMipMap, 6>& GetFaces() const { return Faces; }
    bool WriteFace(int32_t Face, const std::vector<FLinearColor>& Pixels);

  private:
    std::array<FTexture2DMipMap, 6> Faces;
};

// Converts linear colours to texels of Format (8-bit formats sRGB encoded when bSRGB); false for a format
// that holds no colour.
bool EncodeLinearTexels(const std::vector<FLinearColor>& Pixels, EPixelFormat Format, bool bSRGB,
                        std::vector<uint8_t>& OutBytes);
// One texel of Format as stored, without any transfer function: 8-bit and 16-bit channels scaled to 0..1,
// half and full floats as they are; channels the format lacks read 0 (alpha 1). Transparent black for a
// format that holds no colour.
FLinearColor DecodeTexelValue(const uint8_t* Texel, EPixelFormat Format);
