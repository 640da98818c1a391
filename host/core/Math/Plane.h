#pragma once

#include "core/Math/Vector.h"

// A plane X*x + Y*y + Z*z = W (the normal and the distance along it), and the four values of a matrix row.
struct FPlane
{
    double X = 0;
    double Y = 0;
    double Z = 0;
    double W = 0;

    constexpr FPlane() = default;
    constexpr FPlane(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    constexpr FPlane(const FVector& Normal, double InW) : X(Normal.X), Y(Normal.Y), Z(Normal.Z), W(InW) {}

    constexpr FVector GetNormal() const { return {X, Y, Z}; }
    // > 0 on the side the normal points to.
    constexpr double PlaneDot(const FVector& P) const { return X * P.X + Y * P.Y + Z * P.Z - W; }

    constexpr bool operator==(const FPlane& Other) const
    {
        return X == Other.X && Y == Other.Y && Z == Other.Z && W == Other.W;
    }
    constexpr bool operator!=(const FPlane& Other) const { return !(*this == Other); }
};

// A matrix row is reachable as a plane (the reflected XPlane ... WPlane of FMatrix).
static_assert(sizeof(FPlane) == 4 * sizeof(double) && alignof(FPlane) == alignof(double));
