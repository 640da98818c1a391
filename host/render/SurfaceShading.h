#pragma once

// How the renderer colours what it hits: the material's base colour, one sun with shadows, a little ambient
// light and a sky for rays that hit nothing. Enough to tell objects apart, not a lighting model.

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

// The unit direction towards the sun: a fixed afternoon sun (the host's worlds have no lights).
FVector3f GetSunDirection(const UWorld* World);

inline constexpr FLinearColor SkyColor{0.35f, 0.55f, 0.9f, 0.0f};
inline constexpr float Ambient = 0.2f;
inline constexpr float SunIntensity = 0.8f;

// The lit colour of a surface: ambient, plus the sun by the cosine of its angle when it is not shadowed.
inline FLinearColor Light(const FLinearColor& Base, float CosineToSun, bool bShadowed)
{
    const float Sun = bShadowed || CosineToSun <= 0.0f ? 0.0f : SunIntensity * CosineToSun;
    const float Scale = Ambient + Sun;
    return FLinearColor(Base.R * Scale, Base.G * Scale, Base.B * Scale, 1.0f);
}
} // namespace SurfaceShading
