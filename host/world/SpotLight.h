#pragma once

// ASpotLight: a light shining into a cone along its forward axis; its root is the USpotLightComponent
// LightComponent0.

#include "world/Light.h"

class USpotLightComponent;

class ASpotLight : public ALight
{
    GENERATED_BODY()

  public:
    ASpotLight();
    USpotLightComponent* GetSpotLightComponent() const;

    USpotLightComponent* SpotLightComponent = nullptr;
};
