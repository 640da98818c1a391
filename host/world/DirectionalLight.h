#pragma once

// ADirectionalLight: a sun: light along its forward axis from infinitely far away; its root is the
// UDirectionalLightComponent LightComponent0.

#include "world/Light.h"

class UArrowComponent;
class UDirectionalLightComponent;

class ADirectionalLight : public ALight
{
    GENERATED_BODY()

  public:
    ADirectionalLight();
    UDirectionalLightComponent* GetDirectionalLightComponent() const;
    UArrowComponent* GetArrowComponent() const { return ArrowComponent; }
    // Keeps the arrow in the light's colour.
    void OnConstruction(const FTransform& Transform) override;

    UDirectionalLightComponent* DirectionalLightComponent = nullptr;
    // The editor's arrow along the light's direction, ArrowComponent0, in the light's colour.
    UArrowComponent* ArrowComponent = nullptr;
};
