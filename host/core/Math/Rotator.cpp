#include "core/Math/Rotator.h"

FRotator::FRotator(const FQuat& Q) : FRotator(Q.Rotator()) {}

FQuat FRotator::Quaternion() const
{
    return FQuat(*this);
}

FVector FRotator::RotateVector(const FVector& V) const
{
    return Quaternion().RotateVector(V);
}

FVector FRotator::UnrotateVector(const FVector& V) const
{
    return Quaternion().UnrotateVector(V);
}

FVector FRotator::Vector() const
{
    const double P = FMath::DegreesToRadians(std::fmod(Pitch, 360.0));
    const double Y = FMath::DegreesToRadians(std::fmod(Yaw, 360.0));
    const double CP = std::cos(P);
    return {CP * std::cos(Y), CP * std::sin(Y), std::sin(P)};
}
