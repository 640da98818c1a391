#pragma once

// ULightComponentBase: what every light has: how bright it is, its colour, and whether it lights the world
// and casts shadows.

#include "core/Math/Color.h"
#include "world/SceneComponent.h"

class ULightComponentBase : public USceneComponent
{
    GENERATED_BODY()

  public:
    void SetCastShadows(bool bNewValue) { CastShadows = bNewValue; }
    // The light's colour, decoded from its sRGB bytes.
    FLinearColor GetLightColor() const { return FLinearColor(LightColor); }

    // In the light's units: lux for a directional light, the component's IntensityUnits for local lights.
    float Intensity = 3.14159265f;
    // 8-bit sRGB, as the editor stores it.
    FColor LightColor = FColor(255, 255, 255, 255);
    bool bAffectsWorld = true;
    bool CastShadows = true;
};
