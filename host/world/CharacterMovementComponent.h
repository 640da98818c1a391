#pragma once

// UCharacterMovementComponent: how a character walks, jumps and falls. The host does not simulate movement;
// the settings are kept for files and scripts.

#include "world/ActorComponent.h"

class UCharacterMovementComponent : public UActorComponent
{
    GENERATED_BODY()

  public:
    // Walking speed, in cm/s.
    float MaxWalkSpeed = 600.0f;
    // Speed at the start of a jump, in cm/s.
    float JumpZVelocity = 420.0f;
    // Scales the world's gravity for this character.
    float GravityScale = 1.0f;
    // Largest acceleration, in cm/s².
    float MaxAcceleration = 2048.0f;
};
