#pragma once

// ADirectionalLight: a sun: light along its forward axis from infinitely far away; its root is the
// UDirectionalLightComponent LightComponent0.

#include "world/Light.h"

class UDirectionalLightComponent;

class ADirectionalLight : public ALight
{
    GENERATED_BODY()

  public:
    ADirectionalLight();
    UDirectionalLightComponent* GetDirectionalLightComponent() const;

    UDirectionalLightComponent* DirectionalLightComponent = nullptr;
};
