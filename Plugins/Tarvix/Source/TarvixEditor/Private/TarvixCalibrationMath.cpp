#include "TarvixCalibrationMath.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace TarvixCalibration
{
bool IsPinholeProjection(const FMatrix& M)
{
    for (const auto& Row : M.M)
    {
        for (double Value : Row)
        {
            if (!std::isfinite(Value))
            {
                return false;
            }
        }
    }
    const double MustBeZero[] = {M.M[0][1], M.M[0][2], M.M[0][3], M.M[1][0], M.M[1][2],
                                 M.M[1][3], M.M[3][0], M.M[3][1], M.M[3][3]};
    for (double Value : MustBeZero)
    {
        if (Value != 0.0)
        {
            return false;
        }
    }
    return M.M[0][0] > 0.0 && M.M[1][1] > 0.0 && M.M[2][3] == 1.0 && M.M[3][2] > 0.0;
}

FIntrinsics IntrinsicsFromProjection(const FMatrix& M, double Width, double Height)
{
    FIntrinsics Result;
    Result.Fx = M.M[0][0] * Width * 0.5;
    Result.Fy = M.M[1][1] * Height * 0.5;
    Result.Cx = (M.M[2][0] + 1.0) * Width * 0.5;
    Result.Cy = (1.0 - M.M[2][1]) * Height * 0.5;
    return Result;
}

FMatrix ReversedZPerspective(double HalfAngleX, double HalfAngleY, double MultiplierX, double MultiplierY,
                             double MinZ, double MaxZ)
{
    FMatrix M;
    M.M[0][0] = MultiplierX / std::tan(HalfAngleX);
    M.M[1][1] = MultiplierY / std::tan(HalfAngleY);
    M.M[2][2] = MinZ == MaxZ ? 0.0 : MinZ / (MinZ - MaxZ);
    M.M[2][3] = 1.0;
    M.M[3][2] = MinZ == MaxZ ? MinZ : -MaxZ * MinZ / (MinZ - MaxZ);
    M.M[3][3] = 0.0;
    return M;
}

FMatrix DefaultCaptureProjection(float FovDegrees, int32_t Width, int32_t Height)
{
    const float Pi = 3.1415927f;
    const float Theta = std::atan(std::tan(FovDegrees * Pi / 360.0f));
    const float Aspect = static_cast<float>(Width) / static_cast<float>(Height);
    return ReversedZPerspective(Theta, Theta, 1.0, Aspect, 1.0, 1.0);
}

FMatrix ConfiguredProjection(const FIntrinsics& Intrinsics, double Width, double Height, double Near)
{
    // Rows 2 and 3 of the reversed-depth builder with equal depths; the focal rows from the intrinsics.
    FMatrix M = ReversedZPerspective(UE_PI / 4, UE_PI / 4, 1.0, 1.0, Near, Near);
    M.M[0][0] = 2.0 * Intrinsics.Fx / Width;
    M.M[1][1] = 2.0 * Intrinsics.Fy / Height;
    M.M[2][0] = 2.0 * Intrinsics.Cx / Width - 1.0;
    M.M[2][1] = 1.0 - 2.0 * Intrinsics.Cy / Height;
    return M;
}

double ConfiguredNearPlane(float NearClippingPlane)
{
    return std::max(0.001, static_cast<double>(NearClippingPlane));
}

float ConfiguredFieldOfView(double Width, double Fx)
{
    return static_cast<float>(2.0 * std::atan(Width / (2.0 * Fx)) * 57.29577951308232);
}

FVector RotateByQuaternion(const FQuat& Q, const FVector& V)
{
    const FVector Q3(Q.X, Q.Y, Q.Z);
    const FVector T = FVector::CrossProduct(Q3, V) * 2.0;
    return V + T * Q.W + FVector::CrossProduct(Q3, T);
}

FCaptureAxes AxesOf(const FQuat& Q)
{
    return {RotateByQuaternion(Q, FVector(1, 0, 0)), RotateByQuaternion(Q, FVector(0, 1, 0)),
            RotateByQuaternion(Q, FVector(0, 0, 1))};
}

std::array<std::array<double, 3>, 3> WorldToCameraRows(const FCaptureAxes& Axes)
{
    const FVector& R = Axes.Right;
    const FVector& U = Axes.Up;
    const FVector& F = Axes.Forward;
    return {{{R.X, -R.Y, R.Z}, {-U.X, U.Y, -U.Z}, {F.X, -F.Y, F.Z}}};
}

bool IsValidPanoramaWidth(int32_t Width)
{
    return Width >= 128 && Width <= 16384 && Width % 2 == 0;
}

bool HasPngExtension(std::string_view Filename)
{
    constexpr std::string_view Extension = ".png";
    if (Filename.size() < Extension.size())
    {
        return false;
    }
    const std::string_view Tail = Filename.substr(Filename.size() - Extension.size());
    for (size_t Index = 0; Index < Extension.size(); ++Index)
    {
        if (std::tolower(static_cast<unsigned char>(Tail[Index])) != Extension[Index])
        {
            return false;
        }
    }
    return true;
}

float PanoramaNearPlane(float CustomNearClippingPlane)
{
    return std::max(0.00001f, CustomNearClippingPlane / std::sqrt(3.0f));
}
} // namespace TarvixCalibration
