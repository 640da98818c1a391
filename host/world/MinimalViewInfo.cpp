#include "world/MinimalViewInfo.h"

#include "world/EngineGlobals.h"

#include <algorithm>
#include <cmath>

float GNearClippingPlane = 10.0f;

FMatrix MakeReversedZPerspectiveMatrix(double HalfFOVX, double HalfFOVY, double MultFOVX, double MultFOVY,
                                       double MinZ, double MaxZ)
{
    FMatrix Result;
    Result.M[0][0] = MultFOVX / std::tan(HalfFOVX);
    Result.M[1][1] = MultFOVY / std::tan(HalfFOVY);
    Result.M[2][2] = MinZ == MaxZ ? 0.0 : MinZ / (MinZ - MaxZ);
    Result.M[2][3] = 1.0;
    Result.M[3][2] = MinZ == MaxZ ? MinZ : -MaxZ * MinZ / (MinZ - MaxZ);
    Result.M[3][3] = 0.0;
    return Result;
}

FMatrix MakeReversedZOrthoMatrix(double HalfWidth, double HalfHeight, double ZScale, double ZOffset)
{
    FMatrix Result;
    Result.M[0][0] = HalfWidth != 0.0 ? 1.0 / HalfWidth : 1.0;
    Result.M[1][1] = HalfHeight != 0.0 ? 1.0 / HalfHeight : 1.0;
    Result.M[2][2] = -ZScale;
    Result.M[3][2] = 1.0 - ZOffset * ZScale;
    return Result;
}

FMatrix FMinimalViewInfo::CalculateProjectionMatrix() const
{
    if (ProjectionMode == ECameraProjectionMode::Orthographic)
    {
        const float HalfWidth = OrthoWidth / 2.0f;
        const float HalfHeight =
            bConstrainAspectRatio && AspectRatio > 0.0f ? HalfWidth / AspectRatio : HalfWidth;
        const float Depth = std::max(OrthoFarClipPlane - OrthoNearClipPlane, 1.0f);
        return MakeReversedZOrthoMatrix(HalfWidth, HalfHeight, 1.0 / Depth, OrthoNearClipPlane);
    }
    // The half angle in single precision, as the renderer computes it (a field of view past 180 degrees turns
    // the tangent negative).
    const float HalfFOV = std::max(0.001f, FOV) * 3.1415927f / 360.0f;
    const float Theta = std::atan(std::tan(HalfFOV));
    // The horizontal field of view is kept and the vertical one follows from the aspect ratio (the host has
    // no viewport of its own to take an unconstrained view's shape from).
    return MakeReversedZPerspectiveMatrix(Theta, Theta, 1.0, AspectRatio, GNearClippingPlane,
                                          GNearClippingPlane);
}
