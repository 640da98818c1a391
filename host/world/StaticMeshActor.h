#pragma once

// AStaticMeshActor: an actor that places one static mesh; its root is the component "StaticMeshComponent0".

#include "world/Actor.h"

class UStaticMeshComponent;

class AStaticMeshActor : public AActor
{
    GENERATED_BODY()

  public:
    AStaticMeshActor();
    UStaticMeshComponent* GetStaticMeshComponent() const { return StaticMeshComponent; }

    UStaticMeshComponent* StaticMeshComponent = nullptr;
};
