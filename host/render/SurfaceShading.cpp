#include "render/SurfaceShading.h"

#include "world/MaterialInterface.h"
#include "world/PrimitiveComponent.h"
#include "world/Texture.h"
#include "world/TextureSampling.h"

#include <cmath>

FLinearColor SurfaceShading::GetBaseColor(const UPrimitiveComponent* Component, int32_t Slot, const FVector2f& UV)
{
    const UMaterialInterface* Material = Component ? Component->GetMaterial(Slot) : nullptr;
    if (!Material)
    {
        return FLinearColor(0.5f, 0.5f, 0.5f, 1.0f);
    }
    FLinearColor Color = Material->GetBaseColor();
    // The base-colour texture tints the constant colour (the geometry carries texture channel 0).
    const UTexture* Texture = Material->GetBaseColorTexture();
    if (Texture && Texture->HasPixels() && Texture->GetPixelFormat() == PF_B8G8R8A8)
    {
        const FLinearColor Texel = TextureSampling::SampleBilinearWrap(Texture->GetMips()[0], UV.X, UV.Y, Texture->SRGB);
        Color = FLinearColor(Color.R * Texel.R, Color.G * Texel.G, Color.B * Texel.B, 1.0f);
    }
    Color.A = 1.0f;
    return Color;
}

FVector3f SurfaceShading::GetSunDirection(const UWorld* World)
{
    (void)World;
    const float X = 0.4f, Y = 0.3f, Z = 0.866f;
    const float Length = std::sqrt(X * X + Y * Y + Z * Z);
    return FVector3f(X / Length, Y / Length, Z / Length);
}
