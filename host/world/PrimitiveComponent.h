#pragma once

// UPrimitiveComponent: a scene component with geometry the renderer draws and collision can hit.

#include "world/SceneComponent.h"

class UPrimitiveComponent : public USceneComponent
{
    GENERATED_BODY()
};

// UMeshComponent: a primitive drawn from a mesh with material slots.
class UMeshComponent : public UPrimitiveComponent
{
    GENERATED_BODY()
};
