#include "render/SurfaceShading.h"

#include "world/ActorIterator.h"
#include "world/DirectionalLightComponent.h"
#include "world/MaterialInterface.h"
#include "world/PrimitiveComponent.h"
#include "world/Texture.h"
#include "world/TextureSampling.h"

#include <algorithm>
#include <cmath>

SurfaceShading::FSurface SurfaceShading::ResolveSurface(const UPrimitiveComponent* Component, int32_t Slot)
{
    FSurface Surface;
    const UMaterialInterface* Material = Component ? Component->GetMaterial(Slot) : nullptr;
    if (!Material)
    {
        return Surface;
    }
    Surface.Color = Material->GetBaseColor();
    Surface.Color.A = 1.0f;
    // The renderer carries texture channel 0 only.
    const UTexture* Texture = Material->GetBaseColorTexture();
    if (Texture && Texture->HasPixels() && Texture->GetPixelFormat() == PF_B8G8R8A8)
    {
        const auto& Mips = Texture->GetMips();
        Surface.Texture = &Mips[static_cast<size_t>(
            std::clamp<int32_t>(Texture->LODBias, 0, static_cast<int32_t>(Mips.size()) - 1))];
        Surface.bSRGB = Texture->SRGB;
    }
    return Surface;
}

FLinearColor SurfaceShading::SampleBaseColor(const FSurface& Surface, const FVector2f& UV)
{
    FLinearColor Color = Surface.Color;
    if (Surface.Texture)
    {
        const FLinearColor Texel =
            TextureSampling::SampleBilinearWrap(*Surface.Texture, UV.X, UV.Y, Surface.bSRGB);
        Color.R *= Texel.R;
        Color.G *= Texel.G;
        Color.B *= Texel.B;
    }
    return Color;
}

FLinearColor SurfaceShading::GetBaseColor(const UPrimitiveComponent* Component, int32_t Slot,
                                          const FVector2f& UV)
{
    return SampleBaseColor(ResolveSurface(Component, Slot), UV);
}

SurfaceShading::FSun SurfaceShading::DefaultSun()
{
    const float X = 0.4f, Y = 0.3f, Z = 0.866f;
    const float Length = std::sqrt(X * X + Y * Y + Z * Z);
    return {FVector3f(X / Length, Y / Length, Z / Length),
            FLinearColor(SunIntensity, SunIntensity, SunIntensity)};
}

SurfaceShading::FSun SurfaceShading::SunFromDirectionalLight(const FVector& LightForward,
                                                             const FLinearColor& LinearColor, float Intensity)
{
    const double Length = LightForward.Size();
    const FVector3f Towards = Length > 0.0 ? FVector3f(static_cast<float>(-LightForward.X / Length),
                                                       static_cast<float>(-LightForward.Y / Length),
                                                       static_cast<float>(-LightForward.Z / Length))
                                           : DefaultSun().Direction;
    const float Scale = Intensity > 0.0f ? SunIntensity * Intensity / ReferenceSunIlluminance : 0.0f;
    return {Towards, FLinearColor(LinearColor.R * Scale, LinearColor.G * Scale, LinearColor.B * Scale)};
}

SurfaceShading::FSun SurfaceShading::GetSun(const UWorld* World)
{
    if (World)
    {
        for (TActorIterator<AActor> It(World); It; ++It)
        {
            for (UActorComponent* Component : It->GetComponents())
            {
                const auto* Light = dynamic_cast<const UDirectionalLightComponent*>(Component);
                if (Light && Light->IsRegistered() && Light->IsVisible() && Light->bAffectsWorld)
                {
                    return SunFromDirectionalLight(Light->GetForwardVector(), Light->GetLightColor(),
                                                   Light->Intensity);
                }
            }
        }
    }
    return DefaultSun();
}
