#pragma once

// ACineCameraActor: a placed cinematic camera; its camera component is a UCineCameraComponent.

#include "world/CameraActor.h"

class UCineCameraComponent;

class ACineCameraActor : public ACameraActor
{
    GENERATED_BODY()

  public:
    ACineCameraActor();
    UCineCameraComponent* GetCineCameraComponent() const;
};
