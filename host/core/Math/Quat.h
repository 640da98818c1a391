#pragma once

#include "core/Math/MathUtility.h"
#include "core/Math/Matrix.h"
#include "core/Math/Vector.h"

#include <cmath>
#include <cstdio>
#include <string>

struct FRotator;

// A rotation as a unit quaternion (X, Y, Z, W) = (axis * sin(angle / 2), cos(angle / 2)). Applied to a vector
// it is the standard v' = q v q^-1; A * B applies B first, then A.
struct FQuat
{
    double X = 0;
    double Y = 0;
    double Z = 0;
    double W = 1;

    // The identity.
    constexpr FQuat() = default;
    constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    // A rotation of AngleRad radians about Axis (normalised here; the identity for a zero axis). In the world
    // frame a positive angle about UpVector turns ForwardVector towards RightVector.
    FQuat(const FVector& Axis, double AngleRad)
    {
        const FVector N = Axis.GetSafeNormal();
        if (N.IsZero())
            return;
        const double S = std::sin(0.5 * AngleRad);
        X = N.X * S;
        Y = N.Y * S;
        Z = N.Z * S;
        W = std::cos(0.5 * AngleRad);
    }
    explicit FQuat(const FRotator& R);
    // The rotation part of a matrix: rows are normalised first; the result is normalised. A mirroring matrix
    // has no rotation that matches it; strip the mirror (negate a row) first.
    explicit FQuat(const FMatrix& M);

    static const FQuat Identity;

    // Composition: (A * B).RotateVector(V) == A.RotateVector(B.RotateVector(V)).
    constexpr FQuat operator*(const FQuat& Q) const
    {
        return {W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y, W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
                W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W, W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z};
    }
    FQuat& operator*=(const FQuat& Q) { return *this = *this * Q; }
    // RotateVector.
    FVector operator*(const FVector& V) const { return RotateVector(V); }
    constexpr FQuat operator*(double S) const { return {X * S, Y * S, Z * S, W * S}; }
    constexpr FQuat operator+(const FQuat& Q) const { return {X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W}; }
    constexpr FQuat operator-(const FQuat& Q) const { return {X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W}; }
    constexpr bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
    constexpr bool operator!=(const FQuat& Q) const { return !(*this == Q); }
    // Dot product.
    constexpr double operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }

    // Component-wise within Tolerance; q and -q (the same rotation) are equal.
    bool Equals(const FQuat& Q, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        auto Near = [Tolerance](double A, double B) { return std::abs(A - B) <= Tolerance; };
        return (Near(X, Q.X) && Near(Y, Q.Y) && Near(Z, Q.Z) && Near(W, Q.W)) ||
               (Near(X, -Q.X) && Near(Y, -Q.Y) && Near(Z, -Q.Z) && Near(W, -Q.W));
    }
    bool IsIdentity(double Tolerance = UE_SMALL_NUMBER) const { return Equals(Identity, Tolerance); }

    double Size() const { return std::sqrt(SizeSquared()); }
    constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    bool IsNormalized() const { return std::abs(1.0 - SizeSquared()) < UE_THRESH_QUAT_NORMALIZED; }
    // Scales to unit size; a quaternion with SizeSquared() <= Tolerance becomes the identity.
    void Normalize(double Tolerance = UE_SMALL_NUMBER)
    {
        const double SquareSum = SizeSquared();
        if (SquareSum > Tolerance)
            *this = *this * (1.0 / std::sqrt(SquareSum));
        else
            *this = Identity;
    }
    FQuat GetNormalized(double Tolerance = UE_SMALL_NUMBER) const
    {
        FQuat Q = *this;
        Q.Normalize(Tolerance);
        return Q;
    }
    // The conjugate: the inverse of a unit quaternion.
    constexpr FQuat Inverse() const { return {-X, -Y, -Z, W}; }
    bool ContainsNaN() const
    {
        return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || !std::isfinite(W);
    }

    // v + 2w (q x v) + q x (2 (q x v)) with q = (X, Y, Z).
    FVector RotateVector(const FVector& V) const
    {
        const FVector Q(X, Y, Z);
        const FVector T = (Q ^ V) * 2.0;
        return V + T * W + (Q ^ T);
    }
    FVector UnrotateVector(const FVector& V) const { return Inverse().RotateVector(V); }

    // The rotated frame's forward (X), right (Y) and up (Z) axes.
    FVector GetAxisX() const { return RotateVector(FVector(1, 0, 0)); }
    FVector GetAxisY() const { return RotateVector(FVector(0, 1, 0)); }
    FVector GetAxisZ() const { return RotateVector(FVector(0, 0, 1)); }
    FVector GetForwardVector() const { return GetAxisX(); }
    FVector GetRightVector() const { return GetAxisY(); }
    FVector GetUpVector() const { return GetAxisZ(); }

    // The angle in radians, in [0, 2 pi].
    double GetAngle() const { return 2.0 * std::acos(FMath::Clamp(W, -1.0, 1.0)); }
    // The unit rotation axis, or (1, 0, 0) for a rotation by (nearly) nothing.
    FVector GetRotationAxis() const
    {
        const FVector Axis = FVector(X, Y, Z).GetSafeNormal();
        return Axis.IsZero() ? FVector(1, 0, 0) : Axis;
    }
    void ToAxisAndAngle(FVector& OutAxis, double& OutAngleRad) const
    {
        OutAxis = GetRotationAxis();
        OutAngleRad = GetAngle();
    }
    // The angle in radians of the rotation that turns this one into Q, in [0, pi].
    double AngularDistance(const FQuat& Q) const
    {
        const double InnerProd = std::abs(*this | Q);
        return 2.0 * std::acos(FMath::Clamp(InnerProd, 0.0, 1.0));
    }

    // The pitch, yaw and roll that give this rotation: pitch in [-90, 90], yaw and roll in (-180, 180]. At
    // pitch
    // +-90 only yaw - roll (or yaw + roll) is defined; roll is 0 there.
    FRotator Rotator() const;
    // Rows are the rotated X, Y and Z axes; no translation.
    FMatrix ToMatrix() const;

    // "X=0.000000000 Y=0.000000000 Z=0.000000000 W=1.000000000"
    std::string ToString() const
    {
        char Buffer[192];
        std::snprintf(Buffer, sizeof(Buffer), "X=%.9f Y=%.9f Z=%.9f W=%.9f", X, Y, Z, W);
        return Buffer;
    }
};

inline constexpr FQuat FQuat::Identity{0, 0, 0, 1};

// FQuat::Rotator() and FRotator::Quaternion() return each other's type; bring both in together.
#include "core/Math/Rotator.h"
