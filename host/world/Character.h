#pragma once

// ACharacter: a pawn that walks: its root is the capsule CollisionCylinder it collides with; its skeletal
// mesh CharacterMesh0 and the editor's Arrow (its facing) are attached to it; CharMoveComp moves it.

#include "world/Pawn.h"

class UArrowComponent;
class UCapsuleComponent;
class UCharacterMovementComponent;
class USkeletalMeshComponent;

class ACharacter : public APawn
{
    GENERATED_BODY()

  public:
    ACharacter();
    UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
    USkeletalMeshComponent* GetMesh() const { return Mesh; }
    UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }

    UCapsuleComponent* CapsuleComponent = nullptr;
    USkeletalMeshComponent* Mesh = nullptr;
    UArrowComponent* ArrowComponent = nullptr;
    UCharacterMovementComponent* CharacterMovement = nullptr;
};
