#pragma once

// UKismetRenderingLibrary ("unreal.RenderingLibrary"): render targets made, cleared and released from
// scripts, and textures saved as image files.

#include "core/Math/Color.h"
#include "object/ObjectMacros.h"
#include "world/TextureRenderTarget.h"

#include <cstdint>
#include <string>

class UTexture2D;

class UKismetRenderingLibrary : public UObject
{
    GENERATED_BODY()

  public:
    // A new transient render target of Width x Height in Format, cleared to ClearColor; null (logged) for a
    // size that is not positive or beyond 16384.
    static UTextureRenderTarget2D* CreateRenderTarget2D(UObject* WorldContextObject, int32_t Width,
                                                        int32_t Height, ETextureRenderTargetFormat Format,
                                                        FLinearColor ClearColor, bool bAutoGenerateMipMaps);
    static void ClearRenderTarget2D(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget,
                                    FLinearColor ClearColor);
    static void ReleaseRenderTarget2D(UTextureRenderTarget2D* TextureRenderTarget);
    // Saves the texture as FilePath/FileName: PNG for 8-bit formats, EXR for float formats (a name without
    // an extension gets the format's). Failures are logged.
    static void ExportTexture2D(UObject* WorldContextObject, UTexture2D* Texture, const std::string& FilePath,
                                const std::string& FileName);
};
