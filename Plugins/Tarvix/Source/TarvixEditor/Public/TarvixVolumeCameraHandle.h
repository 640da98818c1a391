#pragma once
// ATarvixVolumeCameraHandle: a selectable, location-only marker for one panoramic camera of a category-11
// carrier (the C8 panorama volume). Moving it stores its position on the carrier, as a normalized
// carrier-local coordinate under its camera index, so the edit survives changes of the box's size. The
// Python layer spawns the handles and sets their carrier, index and reference position.

#include "core/Math/Vector.h"
#include "object/ObjectMacros.h"
#include "world/Actor.h"

#include <cstdint>

class ATarvixInspectorCrop;
class USphereComponent;

class ATarvixVolumeCameraHandle : public AActor
{
    GENERATED_BODY()

  public:
    ATarvixVolumeCameraHandle();

    // Stores the handle's position on its carrier when the carrier is valid, unlocked and of category 11,
    // the position is finite and has moved; otherwise changes nothing. Opens no transaction of its own: the
    // move gizmo's records the carrier.
    void CommitPosition();
    // Every move notification, during a drag and at its end, commits the position.
    void PostEditMove(bool bFinished) override;

    ATarvixInspectorCrop* Carrier = nullptr;
    int32_t CameraIndex = 0;
    FVector ReferencePosition = FVector::ZeroVector;
    USphereComponent* Marker = nullptr;
};
