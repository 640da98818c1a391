#pragma once

// ULightComponent: a light that lights the scene (as opposed to a sky light), with the setters scripts call.

#include "world/LightComponentBase.h"

class ULightComponent : public ULightComponentBase
{
    GENERATED_BODY()

  public:
    void SetIntensity(float NewIntensity) { Intensity = NewIntensity; }
    // NewLightColor is stored as 8-bit colour, sRGB-encoded when bSRGB (as the editor does).
    void SetLightColor(FLinearColor NewLightColor, bool bSRGB = true)
    {
        LightColor = NewLightColor.ToFColor(bSRGB);
    }
    void SetAffectWorld(bool bNewAffectsWorld) { bAffectsWorld = bNewAffectsWorld; }
    void SetTemperature(float NewTemperature) { Temperature = NewTemperature; }
    void SetUseTemperature(bool bNewUseTemperature) { bUseTemperature = bNewUseTemperature; }

    // Colour temperature in kelvin, when bUseTemperature (kept for files and scripts; the host's renderer
    // lights with LightColor only).
    float Temperature = 6500.0f;
    bool bUseTemperature = false;
    float IndirectLightingIntensity = 1.0f;
    float VolumetricScatteringIntensity = 1.0f;
};
