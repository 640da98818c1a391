#pragma once

// USphereComponent: a sphere around the component's origin, given by its radius (in cm before the
// component's scale).

#include "world/ShapeComponent.h"

class USphereComponent : public UShapeComponent
{
    GENERATED_BODY()

  public:
    // bUpdateOverlaps is accepted as the engine's signature has it; the host keeps no overlaps to update.
    void SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps = true);
    float GetUnscaledSphereRadius() const { return SphereRadius; }
    // The radius in world units: the smallest absolute axis of the component's world scale keeps the sphere
    // round.
    float GetScaledSphereRadius() const;

    float SphereRadius = 32.0f;
};
