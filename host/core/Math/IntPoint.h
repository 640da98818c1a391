#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A 2D point of 32-bit integers (pixel sizes and positions).
struct FIntPoint
{
    int32_t X = 0;
    int32_t Y = 0;

    constexpr FIntPoint() = default;
    constexpr FIntPoint(int32_t InX, int32_t InY) : X(InX), Y(InY) {}
    constexpr explicit FIntPoint(int32_t InXY) : X(InXY), Y(InXY) {}

    static const FIntPoint ZeroValue;

    constexpr FIntPoint operator+(const FIntPoint& O) const { return {X + O.X, Y + O.Y}; }
    constexpr FIntPoint operator-(const FIntPoint& O) const { return {X - O.X, Y - O.Y}; }
    constexpr FIntPoint operator*(int32_t S) const { return {X * S, Y * S}; }
    // Integer division, truncating towards zero.
    constexpr FIntPoint operator/(int32_t D) const { return {X / D, Y / D}; }
    FIntPoint& operator+=(const FIntPoint& O) { return *this = *this + O; }
    FIntPoint& operator-=(const FIntPoint& O) { return *this = *this - O; }
    constexpr bool operator==(const FIntPoint& O) const = default;

    int32_t& operator[](int Index) { return Index == 0 ? X : Y; }
    int32_t operator[](int Index) const { return Index == 0 ? X : Y; }

    constexpr int32_t SizeSquared() const { return X * X + Y * Y; }
    constexpr int32_t GetMin() const { return X < Y ? X : Y; }
    constexpr int32_t GetMax() const { return X < Y ? Y : X; }

    std::string ToString() const
    {
        char Buffer[64];
        std::snprintf(Buffer, sizeof(Buffer), "X=%d Y=%d", X, Y);
        return Buffer;
    }
};

inline constexpr FIntPoint FIntPoint::ZeroValue{0, 0};
