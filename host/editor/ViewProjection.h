#pragma once

// Where a world point lands in a view's pixels: the renderer's own projection, pure mathematics. The view's
// rotation maps view X (forward), Y (right), Z (up) to the world; view space for the matrix is x right, y up,
// z forward, row vectors (clip = (x, y, z, 1) * M). Pixel coordinates run from the top-left corner, a pixel's
// centre at (u + 0.5, v + 0.5), so a ray the renderer traces through pixel (u, v) projects back to that
// centre.

#include "core/Math/Matrix.h"
#include "core/Math/Quat.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"

namespace ViewProjection
{
// False (OutPixel untouched) when the point is not in front of the view (clip w not above zero).
inline bool WorldToPixel(const FVector& ViewLocation, const FQuat& ViewRotation, const FMatrix& Projection,
                         double Width, double Height, const FVector& WorldPoint, FVector2D& OutPixel)
{
    const FQuat Rotation = ViewRotation.GetNormalized();
    const FVector D = WorldPoint - ViewLocation;
    const double X = D | Rotation.RotateVector(FVector(0, 1, 0));
    const double Y = D | Rotation.RotateVector(FVector(0, 0, 1));
    const double Z = D | Rotation.RotateVector(FVector(1, 0, 0));
    const auto& M = Projection.M;
    const double ClipX = X * M[0][0] + Y * M[1][0] + Z * M[2][0] + M[3][0];
    const double ClipY = X * M[0][1] + Y * M[1][1] + Z * M[2][1] + M[3][1];
    const double ClipW = X * M[0][3] + Y * M[1][3] + Z * M[2][3] + M[3][3];
    if (!(ClipW > 0.0))
    {
        return false;
    }
    OutPixel = FVector2D((ClipX / ClipW + 1.0) * 0.5 * Width, (1.0 - ClipY / ClipW) * 0.5 * Height);
    return true;
}
} // namespace ViewProjection
