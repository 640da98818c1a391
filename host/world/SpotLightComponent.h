#pragma once

// USpotLightComponent: a point light shining into a cone along the component's forward axis: full inside the
// inner cone angle, fading out to the outer one (half-angles, in degrees).

#include "world/PointLightComponent.h"

class USpotLightComponent : public UPointLightComponent
{
    GENERATED_BODY()

  public:
    void SetInnerConeAngle(float NewInnerConeAngle) { InnerConeAngle = NewInnerConeAngle; }
    void SetOuterConeAngle(float NewOuterConeAngle) { OuterConeAngle = NewOuterConeAngle; }

    float InnerConeAngle = 0.0f;
    float OuterConeAngle = 44.0f;
};
