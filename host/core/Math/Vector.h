#pragma once

#include "core/Math/IntVector.h"
#include "core/Math/MathUtility.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

template <typename T> struct TVector4;

// A 3D vector: FVector (double) for positions and directions in the world frame (centimetres, left-handed,
// X forward, Y right, Z up), FVector3f (float) for mesh data.
template <typename T> struct TVector
{
    T X = 0;
    T Y = 0;
    T Z = 0;

    constexpr TVector() = default;
    constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
    constexpr explicit TVector(T InF) : X(InF), Y(InF), Z(InF) {}
    template <typename U>
    constexpr explicit TVector(const TVector<U>& V)
        : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y)), Z(static_cast<T>(V.Z))
    {
    }
    constexpr explicit TVector(const FIntVector& V)
        : X(static_cast<T>(V.X)), Y(static_cast<T>(V.Y)), Z(static_cast<T>(V.Z))
    {
    }
    // Drops W (defined in Vector4.h, which anyone holding a TVector4 has included).
    TVector(const TVector4<T>& V);

    static const TVector ZeroVector;
    static const TVector OneVector;
    static const TVector UpVector;       // (0, 0, 1)
    static const TVector DownVector;     // (0, 0, -1)
    static const TVector ForwardVector;  // (1, 0, 0)
    static const TVector BackwardVector; // (-1, 0, 0)
    static const TVector RightVector;    // (0, 1, 0)
    static const TVector LeftVector;     // (0, -1, 0)
    static const TVector XAxisVector;
    static const TVector YAxisVector;
    static const TVector ZAxisVector;

    constexpr TVector operator+(const TVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
    constexpr TVector operator-(const TVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
    constexpr TVector operator*(const TVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
    constexpr TVector operator/(const TVector& V) const { return {X / V.X, Y / V.Y, Z / V.Z}; }
    constexpr TVector operator+(T S) const { return {X + S, Y + S, Z + S}; }
    constexpr TVector operator-(T S) const { return {X - S, Y - S, Z - S}; }
    constexpr TVector operator*(T S) const { return {X * S, Y * S, Z * S}; }
    constexpr TVector operator/(T S) const
    {
        const T Inv = T(1) / S;
        return {X * Inv, Y * Inv, Z * Inv};
    }
    constexpr TVector operator-() const { return {-X, -Y, -Z}; }
    TVector& operator+=(const TVector& V) { return *this = *this + V; }
    TVector& operator-=(const TVector& V) { return *this = *this - V; }
    TVector& operator*=(const TVector& V) { return *this = *this * V; }
    TVector& operator/=(const TVector& V) { return *this = *this / V; }
    TVector& operator*=(T S) { return *this = *this * S; }
    TVector& operator/=(T S) { return *this = *this / S; }
    constexpr bool operator==(const TVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
    constexpr bool operator!=(const TVector& V) const { return !(*this == V); }

    // Dot product.
    constexpr T operator|(const TVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    // Cross product (the usual component formula; in the left-handed frame Forward ^ Right == Up).
    constexpr TVector operator^(const TVector& V) const
    {
        return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X};
    }
    static constexpr T DotProduct(const TVector& A, const TVector& B) { return A | B; }
    static constexpr TVector CrossProduct(const TVector& A, const TVector& B) { return A ^ B; }

    T& operator[](int Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
    T operator[](int Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }

    bool Equals(const TVector& V, T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::abs(X - V.X) <= Tolerance && std::abs(Y - V.Y) <= Tolerance &&
               std::abs(Z - V.Z) <= Tolerance;
    }
    bool AllComponentsEqual(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::abs(X - Y) <= Tolerance && std::abs(X - Z) <= Tolerance && std::abs(Y - Z) <= Tolerance;
    }

    T Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
    constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z; }
    T Size2D() const { return std::sqrt(X * X + Y * Y); }
    constexpr T SizeSquared2D() const { return X * X + Y * Y; }
    T Length() const { return Size(); }
    constexpr T SquaredLength() const { return SizeSquared(); }

    // The unit vector along this one, or the zero vector when SizeSquared() <= Tolerance.
    TVector GetSafeNormal(T Tolerance = T(UE_SMALL_NUMBER)) const
    {
        const T SquareSum = SizeSquared();
        if (SquareSum == T(1))
            return *this;
        if (!(SquareSum > Tolerance))
            return ZeroVector;
        return *this * (T(1) / std::sqrt(SquareSum));
    }
    // The unit vector along (X, Y, 0), or zero when too small.
    TVector GetSafeNormal2D(T Tolerance = T(UE_SMALL_NUMBER)) const
    {
        return TVector(X, Y, T(0)).GetSafeNormal(Tolerance);
    }
    // Normalises in place; false (and unchanged) when SizeSquared() <= Tolerance.
    bool Normalize(T Tolerance = T(UE_SMALL_NUMBER))
    {
        const T SquareSum = SizeSquared();
        if (!(SquareSum > Tolerance))
            return false;
        *this *= T(1) / std::sqrt(SquareSum);
        return true;
    }
    bool IsNormalized() const { return std::abs(T(1) - SizeSquared()) < T(UE_THRESH_VECTOR_NORMALIZED); }

    bool IsNearlyZero(T Tolerance = T(UE_KINDA_SMALL_NUMBER)) const
    {
        return std::abs(X) <= Tolerance && std::abs(Y) <= Tolerance && std::abs(Z) <= Tolerance;
    }
    constexpr bool IsZero() const { return X == T(0) && Y == T(0) && Z == T(0); }
    // True when any component is NaN or infinite.
    bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z); }

    TVector GetAbs() const { return {std::abs(X), std::abs(Y), std::abs(Z)}; }
    constexpr T GetMax() const { return FMath::Max(FMath::Max(X, Y), Z); }
    constexpr T GetMin() const { return FMath::Min(FMath::Min(X, Y), Z); }
    T GetAbsMax() const { return GetAbs().GetMax(); }
    constexpr TVector ComponentMin(const TVector& V) const
    {
        return {FMath::Min(X, V.X), FMath::Min(Y, V.Y), FMath::Min(Z, V.Z)};
    }
    constexpr TVector ComponentMax(const TVector& V) const
    {
        return {FMath::Max(X, V.X), FMath::Max(Y, V.Y), FMath::Max(Z, V.Z)};
    }
    // 1 / V per component, 0 where a component's magnitude is <= Tolerance.
    TVector GetSafeReciprocal(T Tolerance = T(UE_SMALL_NUMBER)) const
    {
        auto Rcp = [Tolerance](T C) { return std::abs(C) <= Tolerance ? T(0) : T(1) / C; };
        return {Rcp(X), Rcp(Y), Rcp(Z)};
    }

    static T Dist(const TVector& A, const TVector& B) { return (B - A).Size(); }
    static T Distance(const TVector& A, const TVector& B) { return Dist(A, B); }
    static constexpr T DistSquared(const TVector& A, const TVector& B) { return (B - A).SizeSquared(); }
    static T Dist2D(const TVector& A, const TVector& B) { return (B - A).Size2D(); }

    // "X=1.000 Y=2.000 Z=3.000"
    std::string ToString() const
    {
        char Buffer[160];
        std::snprintf(Buffer, sizeof(Buffer), "X=%3.3f Y=%3.3f Z=%3.3f", double(X), double(Y), double(Z));
        return Buffer;
    }
};

template <typename U, typename T>
requires std::is_arithmetic_v<U>
constexpr TVector<T> operator*(U S, const TVector<T>& V)
{
    return V * static_cast<T>(S);
}

template <typename T> inline constexpr TVector<T> TVector<T>::ZeroVector{0, 0, 0};
template <typename T> inline constexpr TVector<T> TVector<T>::OneVector{1, 1, 1};
template <typename T> inline constexpr TVector<T> TVector<T>::UpVector{0, 0, 1};
template <typename T> inline constexpr TVector<T> TVector<T>::DownVector{0, 0, -1};
template <typename T> inline constexpr TVector<T> TVector<T>::ForwardVector{1, 0, 0};
template <typename T> inline constexpr TVector<T> TVector<T>::BackwardVector{-1, 0, 0};
template <typename T> inline constexpr TVector<T> TVector<T>::RightVector{0, 1, 0};
template <typename T> inline constexpr TVector<T> TVector<T>::LeftVector{0, -1, 0};
template <typename T> inline constexpr TVector<T> TVector<T>::XAxisVector{1, 0, 0};
template <typename T> inline constexpr TVector<T> TVector<T>::YAxisVector{0, 1, 0};
template <typename T> inline constexpr TVector<T> TVector<T>::ZAxisVector{0, 0, 1};

using FVector = TVector<double>;
using FVector3d = TVector<double>;
using FVector3f = TVector<float>;
