#pragma once

// UBoxComponent: an axis-aligned box in the component's frame, given by its half size (BoxExtent, in cm
// before the component's scale).

#include "core/Math/Vector.h"
#include "world/ShapeComponent.h"

class UBoxComponent : public UShapeComponent
{
    GENERATED_BODY()

  public:
    // bUpdateOverlaps is accepted as the engine's signature has it; the host keeps no overlaps to update.
    void SetBoxExtent(FVector InBoxExtent, bool bUpdateOverlaps = true);
    FVector GetUnscaledBoxExtent() const { return BoxExtent; }
    // The half size in world units: BoxExtent times the component's world scale.
    FVector GetScaledBoxExtent() const;

    FVector BoxExtent = FVector(32.0, 32.0, 32.0);
};
