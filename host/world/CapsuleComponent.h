#pragma once

// UCapsuleComponent: a capsule standing along the component's Z axis: a cylinder capped by two half spheres,
// given by its radius and its half height from the centre to the top of a cap (in cm before the component's
// scale). The half height is never less than the radius.

#include "world/ShapeComponent.h"

class UCapsuleComponent : public UShapeComponent
{
    GENERATED_BODY()

  public:
    // bUpdateOverlaps is accepted as the engine's signature has it; the host keeps no overlaps to update.
    void SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps = true);
    void SetCapsuleRadius(float Radius, bool bUpdateOverlaps = true);
    void SetCapsuleHalfHeight(float HalfHeight, bool bUpdateOverlaps = true);
    float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
    float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
    // In world units: the smallest absolute axis of the component's world scale keeps the capsule round.
    float GetScaledCapsuleRadius() const;
    float GetScaledCapsuleHalfHeight() const;

    float CapsuleHalfHeight = 44.0f;
    float CapsuleRadius = 22.0f;
};
