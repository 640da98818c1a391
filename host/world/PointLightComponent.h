#pragma once

// UPointLightComponent: a light shining from a point (or a small sphere or tube) in every direction.

#include "world/LocalLightComponent.h"

class UPointLightComponent : public ULocalLightComponent
{
    GENERATED_BODY()

  public:
    void SetSourceRadius(float Value) { SourceRadius = Value; }
    void SetSoftSourceRadius(float Value) { SoftSourceRadius = Value; }
    void SetSourceLength(float Value) { SourceLength = Value; }

    bool bUseInverseSquaredFalloff = true;
    // Falloff when bUseInverseSquaredFalloff is off.
    float LightFalloffExponent = 8.0f;
    // Size of the light's source, in cm.
    float SourceRadius = 0.0f;
    float SoftSourceRadius = 0.0f;
    float SourceLength = 0.0f;
};
