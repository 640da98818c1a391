#include "core/Math/RotationMath.h"

#include "core/Math/MathUtility.h"
#include "core/Math/Quat.h"

#include <cmath>

namespace RotationMath
{
namespace
{
constexpr double Degrees = 180.0 / UE_DOUBLE_PI;
} // namespace

FRotator MakeRotFromX(const FVector& Direction)
{
    if (Direction.IsNearlyZero(0.0))
    {
        return FRotator::ZeroRotator;
    }
    const double Pitch =
        std::atan2(Direction.Z, std::sqrt(Direction.X * Direction.X + Direction.Y * Direction.Y));
    const double Yaw = std::atan2(Direction.Y, Direction.X);
    return FRotator(Pitch * Degrees, Yaw * Degrees, 0.0);
}

FRotator MakeRotFromZ(const FVector& Up)
{
    const FVector Z = Up.GetSafeNormal();
    if (Z.IsNearlyZero(0.0))
    {
        return FRotator::ZeroRotator;
    }
    // World X, or world Y when Up lies along X, projected off Up gives the forward axis.
    const FVector Hint = std::abs(Z.X) < 1.0 - UE_KINDA_SMALL_NUMBER ? FVector(1, 0, 0) : FVector(0, 1, 0);
    const FVector Y = FVector::CrossProduct(Z, Hint).GetSafeNormal();
    const FVector X = FVector::CrossProduct(Y, Z);
    return MakeRotationFromAxes(X, Y, Z);
}

FRotator FindLookAtRotation(const FVector& Start, const FVector& Target)
{
    return MakeRotFromX(Target - Start);
}

FRotator MakeRotationFromAxes(const FVector& Forward, const FVector& Right, const FVector& Up)
{
    const FVector X = Forward.GetSafeNormal();
    const FVector Y = Right.GetSafeNormal();
    const FVector Z = Up.GetSafeNormal();
    FRotator Rotation = MakeRotFromX(X);
    // The roll turns the right and up axes of the rotation without roll (R0, U0) about the forward axis: a
    // positive roll lifts the right axis to R0 cos(roll) - U0 sin(roll) and the up axis to U0 cos(roll) +
    // R0 sin(roll) (left-handed). Both given axes are read.
    const FVector R0 = Rotation.RotateVector(FVector(0, 1, 0));
    const FVector U0 = Rotation.RotateVector(FVector(0, 0, 1));
    const double Sine = FVector::DotProduct(Z, R0) - FVector::DotProduct(Y, U0);
    const double Cosine = FVector::DotProduct(Y, R0) + FVector::DotProduct(Z, U0);
    Rotation.Roll = std::atan2(Sine, Cosine) * Degrees;
    return Rotation;
}

FRotator RotatorFromAxisAndAngle(const FVector& Axis, double AngleDeg)
{
    const FVector Unit = Axis.GetSafeNormal();
    if (Unit.IsNearlyZero(0.0))
    {
        return FRotator::ZeroRotator;
    }
    return FQuat(Unit, AngleDeg / Degrees).Rotator();
}

FRotator ComposeRotators(const FRotator& A, const FRotator& B)
{
    return (B.Quaternion() * A.Quaternion()).Rotator();
}
} // namespace RotationMath
