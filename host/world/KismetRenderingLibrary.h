#pragma once

// UKismetRenderingLibrary ("unreal.RenderingLibrary"): render targets made, cleared and released from
// scripts.

#include "core/Math/Color.h"
#include "object/ObjectMacros.h"
#include "world/TextureRenderTarget.h"

#include <cstdint>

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
};
