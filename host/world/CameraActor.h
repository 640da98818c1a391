#pragma once

// ACameraActor: a placed camera; its root is the camera component.

#include "world/Actor.h"

class UCameraComponent;

class ACameraActor : public AActor
{
    GENERATED_BODY()

  public:
    ACameraActor();
    UCameraComponent* GetCameraComponent() const { return CameraComponent; }

    UCameraComponent* CameraComponent = nullptr;
};
