#include "render/ViewRays.h"

#include <cmath>
#include <limits>

namespace
{
bool IsFiniteMatrix(const FMatrix& M)
{
    for (int Row = 0; Row < 4; ++Row)
        for (int Col = 0; Col < 4; ++Col)
            if (!std::isfinite(M.M[Row][Col]))
                return false;
    return true;
}
} // namespace

bool FViewRays::Unproject(double NX, double NY, double Z, FVector& OutPoint) const
{
    // NX * w = clip x and NY * w = clip y at depth Z: two linear equations in the view-space x and y.
    const double A = M.M[0][0] - NX * M.M[0][3], B = M.M[1][0] - NX * M.M[1][3];
    const double C = M.M[0][1] - NY * M.M[0][3], D = M.M[1][1] - NY * M.M[1][3];
    const double W = Z * M.M[2][3] + M.M[3][3];
    const double E = NX * W - (Z * M.M[2][0] + M.M[3][0]);
    const double F = NY * W - (Z * M.M[2][1] + M.M[3][1]);
    const double Determinant = A * D - B * C;
    if (!(std::abs(Determinant) > 1e-300) || !std::isfinite(Determinant))
    {
        return false;
    }
    OutPoint = FVector((E * D - B * F) / Determinant, (A * F - E * C) / Determinant, Z);
    return std::isfinite(OutPoint.X) && std::isfinite(OutPoint.Y);
}

bool FViewRays::Init(const FSceneRenderView& View, std::string& OutError)
{
    if (View.Width <= 0 || View.Height <= 0 || View.Width > 32768 || View.Height > 32768)
    {
        OutError = "a render needs a size of 1 to 32768 pixels a side, not " + std::to_string(View.Width) +
                   " x " + std::to_string(View.Height);
        return false;
    }
    if (!IsFiniteMatrix(View.ProjectionMatrix))
    {
        OutError = "the projection matrix holds a value that is not a number";
        return false;
    }
    M = View.ProjectionMatrix;
    Width = View.Width;
    Height = View.Height;
    Location = View.Location;
    const FQuat Rotation = View.Rotation.GetNormalized();
    Forward = Rotation.RotateVector(FVector(1, 0, 0));
    Right = Rotation.RotateVector(FVector(0, 1, 0));
    Up = Rotation.RotateVector(FVector(0, 0, 1));
    bPerspective = M.M[2][3] != 0.0;

    // Every corner and the centre must map to a ray that looks forward.
    const double Probes[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& Probe : Probes)
    {
        FVector Near, Far;
        if (!Unproject(Probe[0], Probe[1], 0.0, Near) || !Unproject(Probe[0], Probe[1], 1.0, Far))
        {
            OutError = "the projection matrix maps no ray through the image";
            return false;
        }
        const double W = Far.X * M.M[0][3] + Far.Y * M.M[1][3] + M.M[2][3] + M.M[3][3];
        if (!(W > 0.0))
        {
            OutError = "the projection matrix looks away from the view's forward axis";
            return false;
        }
    }

    const double NearPlane =
        std::isfinite(View.NearClippingPlane) ? std::max(0.0, double(View.NearClippingPlane)) : 0.0;
    const double Z22 = M.M[2][2], Z32 = M.M[3][2];
    if (bPerspective)
    {
        NearDepth = NearPlane;
        // A finite far plane where the reversed depth reaches 0; none for the infinite projection.
        FarDepth = Z22 < 0.0 ? -Z32 / Z22 : std::numeric_limits<double>::infinity();
    }
    else
    {
        // Orthographic depth is linear: 1 at the near depth, 0 at the far depth.
        NearDepth = Z22 != 0.0 ? (1.0 - Z32) / Z22 : 0.0;
        FarDepth = Z22 != 0.0 ? -Z32 / Z22 : std::numeric_limits<double>::infinity();
        if (FarDepth < NearDepth)
        {
            std::swap(NearDepth, FarDepth);
        }
    }
    MaxDistance =
        View.MaxViewDistance > 0.0f && std::isfinite(View.MaxViewDistance) ? View.MaxViewDistance : 0.0;
    bAffine = M.M[0][3] == 0.0 && M.M[1][3] == 0.0;
    if (bAffine)
    {
        FVector N00, N10, N01, F00, F10, F01;
        bAffine = Unproject(0, 0, 0.0, N00) && Unproject(1, 0, 0.0, N10) && Unproject(0, 1, 0.0, N01) &&
                  Unproject(0, 0, 1.0, F00) && Unproject(1, 0, 1.0, F10) && Unproject(0, 1, 1.0, F01);
        NearBase = N00;
        NearStepX = N10 - N00;
        NearStepY = N01 - N00;
        FarBase = F00;
        FarStepX = F10 - F00;
        FarStepY = F01 - F00;
    }
    return true;
}

void FViewRays::ViewRay(int32_t X, int32_t Y, FVector& OutOrigin, FVector& OutDirection) const
{
    const double NX = 2.0 * (X + 0.5) / Width - 1.0;
    const double NY = 1.0 - 2.0 * (Y + 0.5) / Height;
    FVector Far;
    if (bAffine)
    {
        OutOrigin = NearBase + NearStepX * NX + NearStepY * NY;
        Far = FarBase + FarStepX * NX + FarStepY * NY;
    }
    else if (!Unproject(NX, NY, 0.0, OutOrigin) || !Unproject(NX, NY, 1.0, Far))
    {
        OutOrigin = FVector::ZeroVector;
        Far = FVector(0, 0, 1);
    }
    if (bPerspective)
    {
        OutOrigin = FVector::ZeroVector; // every ray leaves the view's place
    }
    OutDirection = Far - OutOrigin;
    OutDirection.Z = 1.0;
}

void FViewRays::WorldRay(int32_t X, int32_t Y, FVector& OutOrigin, FVector& OutDirection, double& OutTNear,
                         double& OutTFar) const
{
    FVector Origin, Direction;
    ViewRay(X, Y, Origin, Direction);
    OutTNear = NearDepth - Origin.Z;
    OutTFar = FarDepth - Origin.Z;
    if (MaxDistance > 0.0)
    {
        // |Origin + t Direction| = MaxDistance, the farther root.
        const double A = Direction | Direction, B = 2.0 * (Origin | Direction),
                     C = (Origin | Origin) - MaxDistance * MaxDistance;
        const double Discriminant = B * B - 4.0 * A * C;
        OutTFar = Discriminant < 0.0 ? -1.0 : std::min(OutTFar, (-B + std::sqrt(Discriminant)) / (2.0 * A));
    }
    OutOrigin = ViewToWorld(Origin);
    OutDirection = Forward * Direction.Z + Right * Direction.X + Up * Direction.Y;
}

FVector FViewRays::ViewToWorld(const FVector& P) const
{
    return Location + Forward * P.Z + Right * P.X + Up * P.Y;
}

FVector FViewRays::WorldToView(const FVector& WorldPoint) const
{
    const FVector D = WorldPoint - Location;
    return FVector(D | Right, D | Up, D | Forward);
}

double FViewRays::DeviceDepth(const FVector& P) const
{
    const double Z = P.X * M.M[0][2] + P.Y * M.M[1][2] + P.Z * M.M[2][2] + M.M[3][2];
    const double W = P.X * M.M[0][3] + P.Y * M.M[1][3] + P.Z * M.M[2][3] + M.M[3][3];
    return W != 0.0 ? Z / W : 0.0;
}
