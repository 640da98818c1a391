#pragma once

// ASceneCapture: an actor that renders the scene into a render target; ASceneCapture2D does it through a 2D
// capture component at its root, ASceneCaptureCube through a cube capture component.

#include "world/Actor.h"

class USceneCaptureComponent2D;
class USceneCaptureComponentCube;

class ASceneCapture : public AActor
{
    GENERATED_BODY()
};

class ASceneCapture2D : public ASceneCapture
{
    GENERATED_BODY()

  public:
    ASceneCapture2D();
    USceneCaptureComponent2D* GetCaptureComponent2D() const { return CaptureComponent2D; }

    USceneCaptureComponent2D* CaptureComponent2D = nullptr;
};

class ASceneCaptureCube : public ASceneCapture
{
    GENERATED_BODY()

  public:
    ASceneCaptureCube();
    USceneCaptureComponentCube* GetCaptureComponentCube() const { return CaptureComponentCube; }

    USceneCaptureComponentCube* CaptureComponentCube = nullptr;
};
