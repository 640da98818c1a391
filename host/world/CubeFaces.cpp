#include "world/CubeFaces.h"

#include "core/Math/MathUtility.h"
#include "core/Math/Quat.h"

#include <cmath>

namespace
{
const FRotator FaceRotations[CubeFaces::NumFaces] = {FRotator(0, 0, 0),  FRotator(0, 180, 0),
                                                     FRotator(0, 90, 0), FRotator(0, -90, 0),
                                                     FRotator(90, 0, 0), FRotator(-90, 0, 0)};

// Rounded to the exact axes the rotations stand for, so that the face choice ties nowhere by accident.
FVector Snap(const FVector& V)
{
    const auto Round = [](double C) { return std::abs(C) < 1e-9 ? 0.0 : C; };
    return FVector(Round(V.X), Round(V.Y), Round(V.Z));
}
} // namespace

FRotator CubeFaces::GetFaceRotation(int32_t Face)
{
    return Face >= 0 && Face < NumFaces ? FaceRotations[Face] : FRotator::ZeroRotator;
}

CubeFaces::FFaceBasis CubeFaces::GetFaceBasis(int32_t Face)
{
    const FQuat Q = GetFaceRotation(Face).Quaternion();
    return {Snap(Q.RotateVector(FVector(1, 0, 0))), Snap(Q.RotateVector(FVector(0, 1, 0))),
            Snap(Q.RotateVector(FVector(0, 0, 1)))};
}

void CubeFaces::DirectionToFace(const FVector& Direction, int32_t& OutFace, double& OutU, double& OutV)
{
    const double AX = std::abs(Direction.X), AY = std::abs(Direction.Y), AZ = std::abs(Direction.Z);
    if (AX >= AY && AX >= AZ)
    {
        OutFace = Direction.X >= 0 ? 0 : 1;
    }
    else if (AY >= AZ)
    {
        OutFace = Direction.Y >= 0 ? 2 : 3;
    }
    else
    {
        OutFace = Direction.Z >= 0 ? 4 : 5;
    }
    const FFaceBasis Basis = GetFaceBasis(OutFace);
    const double Along = Direction | Basis.Forward;
    const double X = (Direction | Basis.Right) / Along;
    const double Y = (Direction | Basis.Up) / Along;
    OutU = (X + 1.0) * 0.5;
    OutV = (1.0 - Y) * 0.5;
}

double CubeFaces::LongitudeOf(int32_t X, int32_t Width)
{
    return 2.0 * UE_PI * ((X + 0.5) / Width - 0.5);
}

double CubeFaces::LatitudeOf(int32_t Y, int32_t Height)
{
    return UE_PI * (0.5 - (Y + 0.5) / Height);
}

FVector CubeFaces::LongLatDirection(int32_t X, int32_t Y, int32_t Width, int32_t Height)
{
    const double Longitude = LongitudeOf(X, Width);
    const double Latitude = LatitudeOf(Y, Height);
    return FVector(std::cos(Latitude) * std::cos(Longitude), std::cos(Latitude) * std::sin(Longitude),
                   std::sin(Latitude));
}
