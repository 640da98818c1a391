#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A 3D vector of 32-bit integers (the world origin location, grid cells).
struct FIntVector
{
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;

    constexpr FIntVector() = default;
    constexpr FIntVector(int32_t InX, int32_t InY, int32_t InZ) : X(InX), Y(InY), Z(InZ) {}
    constexpr explicit FIntVector(int32_t InXYZ) : X(InXYZ), Y(InXYZ), Z(InXYZ) {}

    static const FIntVector ZeroValue;

    constexpr FIntVector operator+(const FIntVector& O) const { return {X + O.X, Y + O.Y, Z + O.Z}; }
    constexpr FIntVector operator-(const FIntVector& O) const { return {X - O.X, Y - O.Y, Z - O.Z}; }
    constexpr FIntVector operator*(int32_t S) const { return {X * S, Y * S, Z * S}; }
    // Integer division, truncating towards zero.
    constexpr FIntVector operator/(int32_t D) const { return {X / D, Y / D, Z / D}; }
    FIntVector& operator+=(const FIntVector& O) { return *this = *this + O; }
    FIntVector& operator-=(const FIntVector& O) { return *this = *this - O; }
    constexpr bool operator==(const FIntVector& O) const = default;

    int32_t& operator[](int Index) { return Index == 0 ? X : (Index == 1 ? Y : Z); }
    int32_t operator[](int Index) const { return Index == 0 ? X : (Index == 1 ? Y : Z); }

    constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
    constexpr int32_t GetMin() const { return X < Y ? (X < Z ? X : Z) : (Y < Z ? Y : Z); }
    constexpr int32_t GetMax() const { return X > Y ? (X > Z ? X : Z) : (Y > Z ? Y : Z); }

    std::string ToString() const
    {
        char Buffer[96];
        std::snprintf(Buffer, sizeof(Buffer), "X=%d Y=%d Z=%d", X, Y, Z);
        return Buffer;
    }
};

inline constexpr FIntVector FIntVector::ZeroValue{0, 0, 0};
