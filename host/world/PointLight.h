#pragma once

// APointLight: a light shining from a point in every direction; its root is the UPointLightComponent
// LightComponent0.

#include "world/Light.h"

class UPointLightComponent;

class APointLight : public ALight
{
    GENERATED_BODY()

  public:
    APointLight();
    UPointLightComponent* GetPointLightComponent() const;

    UPointLightComponent* PointLightComponent = nullptr;
};
