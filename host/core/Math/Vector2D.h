#pragma once

#include "core/Math/IntPoint.h"
#include "core/Math/MathUtility.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

// A 2D vector: FVector2D (double) for screen positions and sizes, FVector2f (float) for texture coordinates.
template <typename T> struct TVector2
{
    T X = 0;
    T Y = 0;

    constexpr TVector2() = default;
    constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
    constexpr explicit TVector2(T InF) : X(InF), Y(InF) {}
    template <typename U>
    constexpr explicit TVector2(const TVector2<U>& V) : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y))
    {
    }
    constexpr explicit TVector2(const FIntPoint& P) : X(static_cast<T>(P.X)), Y(static_cast<T>(P.Y)) {}

    static const TVector2 ZeroVector;
    static const TVector2 UnitVector; // (1, 1)

    constexpr TVector2 operator+(const TVector2& V) const { return {X + V.X, Y + V.Y}; }
    constexpr TVector2 operator-(const TVector2& V) const { return {X - V.X, Y - V.Y}; }
    constexpr TVector2 operator*(const TVector2& V) const { return {X * V.X, Y * V.Y}; }
    constexpr TVector2 operator/(const TVector2& V) const { return {X / V.X, Y / V.Y}; }
    constexpr TVector2 operator+(T S) const { return {X + S, Y + S}; }
    constexpr TVector2 operator-(T S) const { return {X - S, Y - S}; }
    constexpr TVector2 operator*(T S) const { return {X * S, Y * S}; }
    constexpr TVector2 operator/(T S) const
    {
        const T Inv = T(1) / S;
        return {X * Inv, Y * Inv};
    }
    constexpr TVector2 operator-() const { return {-X, -Y}; }
    TVector2& operator+=(const TVector2& V) { return *this = *this + V; }
    TVector2& operator-=(const TVector2& V) { return *this = *this - V; }
    TVector2& operator*=(const TVector2& V) { return *this = *this * V; }
    TVector2& operator/=(const TVector2& V) { return *this = *this / V; }
    TVector2& operator*=(T S) { return *this = *this * S; }
    TVector2& operator/=(T S) { return *this = *this / S; }
    constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
    constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }

    // Dot product.
    constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
    // The Z component of the 3D cross product of (X, Y, 0) and (V.X, V.Y, 0).
    constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }
    static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
    static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }

    T& operator[](int Index) { return Index == 0 ? X : Y; }
    T operator[](int Index) const { return Index == 0 ? X : Y; }

    bool Equals(const TVector2& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::abs(X - V.X) <= Tolerance && std::abs(Y - V.Y) <= Tolerance;
    }

    T Size() const { return std::sqrt(X * X + Y * Y); }
    constexpr T SizeSquared() const { return X * X + Y * Y; }
    T Length() const { return Size(); }

    // The unit vector along this one, or the zero vector when SizeSquared() <= Tolerance.
    TVector2 GetSafeNormal(T Tolerance = T(UE_SMALL_NUMBER)) const
    {
        const T SquareSum = SizeSquared();
        if (!(SquareSum > Tolerance))
            return ZeroVector;
        return *this * (T(1) / std::sqrt(SquareSum));
    }
    bool Normalize(T Tolerance = T(UE_SMALL_NUMBER))
    {
        const T SquareSum = SizeSquared();
        if (!(SquareSum > Tolerance))
            return false;
        *this *= T(1) / std::sqrt(SquareSum);
        return true;
    }

    bool IsNearlyZero(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::abs(X) <= Tolerance && std::abs(Y) <= Tolerance;
    }
    constexpr bool IsZero() const { return X == T(0) && Y == T(0); }
    bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y); }

    TVector2 GetAbs() const { return {std::abs(X), std::abs(Y)}; }
    constexpr T GetMax() const { return FMath::Max(X, Y); }
    constexpr T GetMin() const { return FMath::Min(X, Y); }
    constexpr TVector2 ComponentMin(const TVector2& V) const
    {
        return {FMath::Min(X, V.X), FMath::Min(Y, V.Y)};
    }
    constexpr TVector2 ComponentMax(const TVector2& V) const
    {
        return {FMath::Max(X, V.X), FMath::Max(Y, V.Y)};
    }

    static T Distance(const TVector2& A, const TVector2& B) { return (B - A).Size(); }
    static constexpr T DistSquared(const TVector2& A, const TVector2& B) { return (B - A).SizeSquared(); }

    // "X=1.000 Y=2.000"
    std::string ToString() const
    {
        char Buffer[112];
        std::snprintf(Buffer, sizeof(Buffer), "X=%3.3f Y=%3.3f", double(X), double(Y));
        return Buffer;
    }
};

template <typename U, typename T>
requires std::is_arithmetic_v<U>
constexpr TVector2<T> operator*(U S, const TVector2<T>& V)
{
    return V * static_cast<T>(S);
}

template <typename T> inline constexpr TVector2<T> TVector2<T>::ZeroVector{0, 0};
template <typename T> inline constexpr TVector2<T> TVector2<T>::UnitVector{1, 1};

using FVector2D = TVector2<double>;
using FVector2f = TVector2<float>;
