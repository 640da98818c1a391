#pragma once

// FSceneView: one view of the world as a viewport draws it this frame: the view's place and rotation, the
// renderer's projection matrix and the view's size in pixels. WorldToPixel uses the renderer's projection,
// so a projected point lands on the pixel the renderer draws it in.

#include "core/Math/IntPoint.h"
#include "core/Math/Matrix.h"
#include "core/Math/Quat.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"
#include "editor/ViewProjection.h"

class UWorld;

class FSceneView
{
  public:
    const UWorld* World = nullptr;
    FVector ViewLocation = FVector::ZeroVector;
    // Maps view X (forward), Y (right), Z (up) to the world.
    FQuat ViewRotation = FQuat::Identity;
    // Row-major, row vectors, reversed depth (see FMinimalViewInfo::CalculateProjectionMatrix).
    FMatrix ProjectionMatrix;
    FIntPoint ViewSize = FIntPoint(1, 1);

    // The pixel a world point lands on (from the top-left corner); false when it is behind the view.
    bool WorldToPixel(const FVector& WorldPoint, FVector2D& OutPixelLocation) const
    {
        return ViewProjection::WorldToPixel(ViewLocation, ViewRotation, ProjectionMatrix, ViewSize.X,
                                            ViewSize.Y, WorldPoint, OutPixelLocation);
    }
};
