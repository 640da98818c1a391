#pragma once

// The camera rays of a view: pure mathematics over the view's pose and projection (row vectors, clip =
// (x, y, z, 1) * M, view space x right, y up, z forward). A pixel's ray passes through its centre: NDC x =
// 2(u + 0.5)/W - 1, y = 1 - 2(v + 0.5)/H, inverted through the matrix, so an off-centre principal point
// (M[2][0], M[2][1]) and orthographic views come out right. Each ray's direction has view-space z = 1, so the
// ray parameter of a hit is its depth along the view axis.

#include "core/Math/Matrix.h"
#include "core/Math/Vector.h"
#include "world/SceneRenderer.h"

#include <string>

class FViewRays
{
  public:
    // False with a message for a size or projection that gives no image.
    bool Init(const FSceneRenderView& View, std::string& OutError);

    // The ray of pixel (X, Y) in view space: origin and direction (direction z = 1).
    void ViewRay(int32_t X, int32_t Y, FVector& OutOrigin, FVector& OutDirection) const;
    // The same in world space, with the depths it may hit between: the near plane (or the projection's own
    // near depth for an orthographic view), and the far plane or the view's max distance from its place.
    // TFar below TNear: nothing can be drawn on this ray.
    void WorldRay(int32_t X, int32_t Y, FVector& OutOrigin, FVector& OutDirection, double& OutTNear,
                  double& OutTFar) const;
    // View space to world space and back.
    FVector ViewToWorld(const FVector& ViewPoint) const;
    FVector WorldToView(const FVector& WorldPoint) const;
    // The reversed device depth of a view-space point (1 at the near plane, 0 at the far or at infinity).
    double DeviceDepth(const FVector& ViewPoint) const;

    int32_t GetWidth() const { return Width; }
    int32_t GetHeight() const { return Height; }
    bool IsPerspective() const { return bPerspective; }

  private:
    // The view-space point at depth Z that the projection maps to NDC (NX, NY); false when none does.
    bool Unproject(double NX, double NY, double Z, FVector& OutPoint) const;

    FMatrix M;
    int32_t Width = 0, Height = 0;
    // When w does not depend on x and y (every usual projection), the points at depths 0 and 1 are affine in
    // the pixel's NDC: Base + NX * StepX + NY * StepY, found once.
    bool bAffine = false;
    FVector NearBase, NearStepX, NearStepY, FarBase, FarStepX, FarStepY;
    FVector Location, Forward, Right, Up;
    bool bPerspective = true;
    double NearDepth = 0.0, FarDepth = 0.0; // view-space z limits
    double MaxDistance = 0.0;               // from the view's place; 0: none
};
