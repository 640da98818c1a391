#pragma once

// How the renderer colours what it hits: the material's base colour, one sun with shadows, a little ambient
// light and a sky for rays that hit nothing. Enough to tell objects apart, not a lighting model. The sun is
// the world's directional light when it has one, else a fixed afternoon sun.

#include "core/Math/Color.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"

#include <cstdint>

class UPrimitiveComponent;
class UWorld;
struct FTexture2DMipMap;

namespace SurfaceShading
{
// What one material slot of a component draws with, read from the objects once per render (on the game
// thread) so that worker threads sample it without touching objects.
struct FSurface
{
    FLinearColor Color = FLinearColor(0.5f, 0.5f, 0.5f, 1.0f);
    const FTexture2DMipMap* Texture = nullptr; // 8-bit B, G, R, A texels, or none
    bool bSRGB = true;
};
FSurface ResolveSurface(const UPrimitiveComponent* Component, int32_t Slot);
// The surface's linear base colour at a texture coordinate: its constant colour times its texture (bilinear,
// wrapping).
FLinearColor SampleBaseColor(const FSurface& Surface, const FVector2f& UV);

// The linear base colour of the component's material in Slot at the hit's texture coordinate (mid grey
// without a material): the one place surface colour is decided, ResolveSurface then SampleBaseColor.
FLinearColor GetBaseColor(const UPrimitiveComponent* Component, int32_t Slot, const FVector2f& UV);

inline constexpr FLinearColor SkyColor{0.35f, 0.55f, 0.9f, 0.0f};
inline constexpr float Ambient = 0.2f;
inline constexpr float SunIntensity = 0.8f;
// A directional light of this illuminance (lux, the editor's default) in white lights as the fixed sun does.
inline constexpr float ReferenceSunIlluminance = 10.0f;

// The sun the renderer lights with: the unit direction towards it and its colour (what a surface facing it
// gains, per channel, on top of the ambient light).
struct FSun
{
    FVector3f Direction;
    FLinearColor Color;
};

// The fixed afternoon sun of a world without a directional light.
FSun DefaultSun();
// The sun of a directional light shining along LightForward (the component's forward axis) with its linear
// colour and its intensity in lux; a zero or negative intensity gives a black sun.
FSun SunFromDirectionalLight(const FVector& LightForward, const FLinearColor& LinearColor, float Intensity);
// The world's sun: its first directional light that is visible and lights the world, else DefaultSun().
FSun GetSun(const UWorld* World);

// The lit colour of a surface: ambient, plus the sun by the cosine of its angle when it is not shadowed.
inline FLinearColor Light(const FLinearColor& Base, const FLinearColor& SunColor, float CosineToSun,
                          bool bShadowed)
{
    const float Sun = bShadowed || CosineToSun <= 0.0f ? 0.0f : CosineToSun;
    return FLinearColor(Base.R * (Ambient + SunColor.R * Sun), Base.G * (Ambient + SunColor.G * Sun),
                        Base.B * (Ambient + SunColor.B * Sun), 1.0f);
}
} // namespace SurfaceShading
