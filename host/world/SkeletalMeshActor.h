#pragma once

// ASkeletalMeshActor: an actor that places one skeletal mesh; its root is the component
// "SkeletalMeshComponent0".

#include "world/Actor.h"

class USkeletalMeshComponent;

class ASkeletalMeshActor : public AActor
{
    GENERATED_BODY()

  public:
    ASkeletalMeshActor();
    USkeletalMeshComponent* GetSkeletalMeshComponent() const { return SkeletalMeshComponent; }

    USkeletalMeshComponent* SkeletalMeshComponent = nullptr;
};
