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

  protected:
    // For a camera actor whose camera is a derived component class: it makes CameraComponent itself.
    struct FNoCameraComponent
    {
    };
    explicit ACameraActor(FNoCameraComponent) {}
};
