#pragma once

#include "core/Math/Vector.h"

#include <cmath>
#include <cstdio>
#include <string>

// A 4D vector: homogeneous points (W = 1) and directions (W = 0) for FMatrix, and four-float texels.
template <typename T> struct TVector4
{
    T X = 0;
    T Y = 0;
    T Z = 0;
    T W = 0;

    constexpr TVector4() = default;
    constexpr TVector4(T InX, T InY, T InZ, T InW = T(1)) : X(InX), Y(InY), Z(InZ), W(InW) {}
    constexpr TVector4(const TVector<T>& V, T InW = T(1)) : X(V.X), Y(V.Y), Z(V.Z), W(InW) {}
    template <typename U>
    constexpr explicit TVector4(const TVector4<U>& V)
        : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y)), Z(static_cast<T>(V.Z)), W(static_cast<T>(V.W))
    {
    }

    constexpr TVector4 operator+(const TVector4& V) const { return {X + V.X, Y + V.Y, Z + V.Z, W + V.W}; }
    constexpr TVector4 operator-(const TVector4& V) const { return {X - V.X, Y - V.Y, Z - V.Z, W - V.W}; }
    constexpr TVector4 operator*(const TVector4& V) const { return {X * V.X, Y * V.Y, Z * V.Z, W * V.W}; }
    constexpr TVector4 operator*(T S) const { return {X * S, Y * S, Z * S, W * S}; }
    constexpr TVector4 operator/(T S) const { return {X / S, Y / S, Z / S, W / S}; }
    constexpr TVector4 operator-() const { return {-X, -Y, -Z, -W}; }
    TVector4& operator+=(const TVector4& V) { return *this = *this + V; }
    TVector4& operator-=(const TVector4& V) { return *this = *this - V; }
    TVector4& operator*=(T S) { return *this = *this * S; }
    constexpr bool operator==(const TVector4& V) const
    {
        return X == V.X && Y == V.Y && Z == V.Z && W == V.W;
    }
    constexpr bool operator!=(const TVector4& V) const { return !(*this == V); }

    T& operator[](int Index) { return Index == 0 ? X : (Index == 1 ? Y : (Index == 2 ? Z : W)); }
    T operator[](int Index) const { return Index == 0 ? X : (Index == 1 ? Y : (Index == 2 ? Z : W)); }

    static constexpr T Dot3(const TVector4& A, const TVector4& B)
    {
        return A.X * B.X + A.Y * B.Y + A.Z * B.Z;
    }
    static constexpr T Dot4(const TVector4& A, const TVector4& B) { return Dot3(A, B) + A.W * B.W; }

    bool Equals(const TVector4& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::abs(X - V.X) <= Tolerance && std::abs(Y - V.Y) <= Tolerance &&
               std::abs(Z - V.Z) <= Tolerance && std::abs(W - V.W) <= Tolerance;
    }
    bool ContainsNaN() const
    {
        return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || !std::isfinite(W);
    }

    // "X=1.000 Y=2.000 Z=3.000 W=1.000"
    std::string ToString() const
    {
        char Buffer[208];
        std::snprintf(Buffer, sizeof(Buffer), "X=%3.3f Y=%3.3f Z=%3.3f W=%3.3f", double(X), double(Y),
                      double(Z), double(W));
        return Buffer;
    }
};

template <typename T> TVector<T>::TVector(const TVector4<T>& V) : X(V.X), Y(V.Y), Z(V.Z) {}

using FVector4 = TVector4<double>;
using FVector4d = TVector4<double>;
using FVector4f = TVector4<float>;
