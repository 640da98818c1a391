#pragma once

// FMinimalViewInfo: what a camera hands the renderer (pose, field of view, aspect ratio and projection mode),
// and the projection matrix the renderer draws that view with.

#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"
#include "world/CameraTypes.h"

struct FMinimalViewInfo
{
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    // Horizontal field of view in degrees (perspective).
    float FOV = 90.0f;
    float DesiredFOV = 90.0f;
    // Width of the view in centimetres (orthographic), and its near and far planes.
    float OrthoWidth = 512.0f;
    float OrthoNearClipPlane = 0.0f;
    float OrthoFarClipPlane = 2097152.0f;
    // Width / height; honoured by the renderer when bConstrainAspectRatio is set.
    float AspectRatio = 1.33333333f;
    bool bConstrainAspectRatio = false;
    ECameraProjectionMode::Type ProjectionMode = ECameraProjectionMode::Perspective;

    // The renderer's projection of this view: row-major, row vectors (clip = (x, y, z, 1) * M), view space x
    // right, y up, z forward, reversed depth (the near plane maps to 1, infinity to 0). A perspective view is
    // built from the single-precision half field of view and aspect ratio, with GNearClippingPlane as its
    // near plane.
    FMatrix CalculateProjectionMatrix() const;
};

// The renderer's reversed-depth perspective matrix: half angles HalfFOVX/Y (radians), axis multipliers, and
// the near and far depths (equal depths: an infinite far plane).
FMatrix MakeReversedZPerspectiveMatrix(double HalfFOVX, double HalfFOVY, double MultFOVX, double MultFOVY,
                                       double MinZ, double MaxZ);
// The reversed-depth orthographic matrix for a view OrthoWidth by OrthoHeight centimetres.
FMatrix MakeReversedZOrthoMatrix(double HalfWidth, double HalfHeight, double ZScale, double ZOffset);
