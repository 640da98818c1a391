#pragma once

// UCameraComponent: a camera's view in the world: its field of view, aspect ratio and projection, seen from
// the component's place and rotation.

#include "world/CameraTypes.h"
#include "world/SceneComponent.h"

struct FMinimalViewInfo;

class UCameraComponent : public USceneComponent
{
    GENERATED_BODY()

  public:
    // Fills the view the renderer draws for this camera now (DeltaTime is unused: the host's cameras do not
    // animate).
    virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView);

    void SetFieldOfView(float InFieldOfView) { FieldOfView = InFieldOfView; }
    void SetAspectRatio(float InAspectRatio) { AspectRatio = InAspectRatio; }
    void SetConstraintAspectRatio(bool bInConstrainAspectRatio)
    {
        bConstrainAspectRatio = bInConstrainAspectRatio;
    }
    void SetProjectionMode(ECameraProjectionMode::Type InProjectionMode)
    {
        ProjectionMode = InProjectionMode;
    }
    void SetOrthoWidth(float InOrthoWidth) { OrthoWidth = InOrthoWidth; }

    // Horizontal field of view in degrees.
    float FieldOfView = 90.0f;
    float AspectRatio = 1.777778f;
    bool bConstrainAspectRatio = false;
    ECameraProjectionMode::Type ProjectionMode = ECameraProjectionMode::Perspective;
    float OrthoWidth = 512.0f;
    float OrthoNearClipPlane = 0.0f;
    float OrthoFarClipPlane = 2097152.0f;
};
