#pragma once

// UDirectionalLightComponent: light from infinitely far away along the component's forward axis (a sun). The
// host's renderer lights with the first one of the world that lights it.

#include "world/LightComponent.h"

class UDirectionalLightComponent : public ULightComponent
{
    GENERATED_BODY()

  public:
    UDirectionalLightComponent();

    // The angle the light's source subtends, in degrees (the sun's is about half a degree).
    float LightSourceAngle = 0.5357f;
    bool bAtmosphereSunLight = true;
};
