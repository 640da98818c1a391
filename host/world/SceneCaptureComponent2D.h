#pragma once

// USceneCaptureComponent2D: renders the scene from its place into a render target.

#include "world/SceneComponent.h"

class USceneCaptureComponent2D : public USceneComponent
{
    GENERATED_BODY()
};
