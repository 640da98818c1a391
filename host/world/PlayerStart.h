#pragma once

// APlayerStart: where a player enters the level when play starts. Its root is the capsule CollisionCapsule
// a standing player fills; the editor's Arrow shows which way the player faces.

#include "world/Actor.h"

class UArrowComponent;
class UCapsuleComponent;

class APlayerStart : public AActor
{
    GENERATED_BODY()

  public:
    APlayerStart();
    UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }

    // Names this start, for game code that picks one by tag.
    FName PlayerStartTag;
    UCapsuleComponent* CapsuleComponent = nullptr;
    UArrowComponent* ArrowComponent = nullptr;
};
