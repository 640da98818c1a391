#pragma once

#include "core/Math/MathUtility.h"
#include "core/Math/Quat.h"
#include "core/Math/Vector.h"

#include <cmath>
#include <cstdio>
#include <string>

// An orientation as three angles in degrees. Applied to a vector: roll about X first, then pitch about Y,
// then yaw about Z, in the left-handed world frame (X forward, Y right, Z up):
// - yaw +90 turns forward (1, 0, 0) onto right (0, 1, 0);
// - pitch +90 turns forward (1, 0, 0) onto up (0, 0, 1);
// - roll +90 turns up (0, 0, 1) onto right (0, 1, 0) (the right side goes down).
struct FRotator
{
    double Pitch = 0;
    double Yaw = 0;
    double Roll = 0;

    constexpr FRotator() = default;
    constexpr FRotator(double InPitch, double InYaw, double InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll)
    {
    }
    constexpr explicit FRotator(double InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
    explicit FRotator(const FQuat& Q);

    static const FRotator ZeroRotator;

    constexpr FRotator operator+(const FRotator& R) const
    {
        return {Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll};
    }
    constexpr FRotator operator-(const FRotator& R) const
    {
        return {Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll};
    }
    constexpr FRotator operator*(double S) const { return {Pitch * S, Yaw * S, Roll * S}; }
    constexpr FRotator operator-() const { return {-Pitch, -Yaw, -Roll}; }
    FRotator& operator+=(const FRotator& R) { return *this = *this + R; }
    FRotator& operator-=(const FRotator& R) { return *this = *this - R; }
    FRotator& operator*=(double S) { return *this = *this * S; }
    constexpr bool operator==(const FRotator& R) const
    {
        return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll;
    }
    constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }

    // Compares each angle modulo 360; (0, 0, 0) and (0, 360, 0) are equal, but two different angle triples
    // that happen to give the same rotation are not (compare Quaternion()s for that).
    bool Equals(const FRotator& R, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return std::abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance &&
               std::abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
               std::abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
    }
    bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return std::abs(NormalizeAxis(Pitch)) <= Tolerance && std::abs(NormalizeAxis(Yaw)) <= Tolerance &&
               std::abs(NormalizeAxis(Roll)) <= Tolerance;
    }
    bool IsZero() const { return ClampAxis(Pitch) == 0 && ClampAxis(Yaw) == 0 && ClampAxis(Roll) == 0; }
    bool ContainsNaN() const { return !std::isfinite(Pitch) || !std::isfinite(Yaw) || !std::isfinite(Roll); }

    // An angle wrapped into [0, 360).
    static double ClampAxis(double Angle)
    {
        Angle = std::fmod(Angle, 360.0);
        if (Angle < 0.0)
            Angle += 360.0;
        return Angle >= 360.0 ? 0.0 : Angle;
    }
    // An angle wrapped into (-180, 180].
    static double NormalizeAxis(double Angle)
    {
        Angle = ClampAxis(Angle);
        return Angle > 180.0 ? Angle - 360.0 : Angle;
    }
    // Wraps every angle into (-180, 180].
    void Normalize()
    {
        Pitch = NormalizeAxis(Pitch);
        Yaw = NormalizeAxis(Yaw);
        Roll = NormalizeAxis(Roll);
    }
    FRotator GetNormalized() const
    {
        FRotator R = *this;
        R.Normalize();
        return R;
    }

    FQuat Quaternion() const;
    FVector RotateVector(const FVector& V) const;
    // The inverse rotation applied to V.
    FVector UnrotateVector(const FVector& V) const;
    // The rotated forward axis (1, 0, 0): (cos P cos Y, cos P sin Y, sin P).
    FVector Vector() const;

    // (Roll, Pitch, Yaw) as a vector, and back.
    FVector Euler() const { return {Roll, Pitch, Yaw}; }
    static FRotator MakeFromEuler(const FVector& Euler) { return {Euler.Y, Euler.Z, Euler.X}; }

    // "P=10.000000 Y=20.000000 R=30.000000"
    std::string ToString() const
    {
        char Buffer[160];
        std::snprintf(Buffer, sizeof(Buffer), "P=%f Y=%f R=%f", Pitch, Yaw, Roll);
        return Buffer;
    }
};

inline constexpr FRotator FRotator::ZeroRotator{0, 0, 0};
