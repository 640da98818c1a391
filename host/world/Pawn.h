#pragma once

// APawn: an actor that a player or an AI can control. It makes no components of its own.

#include "world/Actor.h"

class APawn : public AActor
{
    GENERATED_BODY()

  public:
    // The eyes' height above the actor's origin, in cm.
    float BaseEyeHeight = 64.0f;
    bool bUseControllerRotationPitch = false;
    bool bUseControllerRotationYaw = true;
    bool bUseControllerRotationRoll = false;
};
