#pragma once

// UCameraComponent: a camera's view in the world.

#include "world/SceneComponent.h"

class UCameraComponent : public USceneComponent
{
    GENERATED_BODY()
};
