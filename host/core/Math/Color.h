#pragma once

#include <cmath>
#include <cstdint>
#include <string>

struct FLinearColor;

// An 8-bit colour. The bytes are stored B, G, R, A (the layout of B8G8R8A8 texels); the constructor takes R,
// G, B, A. The values are usually sRGB-encoded.
struct FColor
{
    uint8_t B = 0;
    uint8_t G = 0;
    uint8_t R = 0;
    uint8_t A = 0;

    // All zero (transparent black).
    constexpr FColor() = default;
    constexpr FColor(uint8_t InR, uint8_t InG, uint8_t InB, uint8_t InA = 255)
        : B(InB), G(InG), R(InR), A(InA)
    {
    }

    static const FColor White;
    static const FColor Black;
    static const FColor Transparent;
    static const FColor Red;
    static const FColor Green;
    static const FColor Blue;
    static const FColor Yellow;
    static const FColor Cyan;
    static const FColor Magenta;

    constexpr bool operator==(const FColor& C) const { return B == C.B && G == C.G && R == C.R && A == C.A; }
    constexpr bool operator!=(const FColor& C) const { return !(*this == C); }

    // Each byte / 255, no transfer function.
    FLinearColor ReinterpretAsLinear() const;
    // 0xAARRGGBB: the four bytes read as one little-endian 32-bit value.
    constexpr uint32_t ToPackedARGB() const
    {
        return (uint32_t(A) << 24) | (uint32_t(R) << 16) | (uint32_t(G) << 8) | uint32_t(B);
    }
    // "RRGGBBAA" in upper-case hex.
    std::string ToHex() const;
    // "(R=255,G=0,B=0,A=255)"
    std::string ToString() const;
};

inline constexpr FColor FColor::White{255, 255, 255, 255};
inline constexpr FColor FColor::Black{0, 0, 0, 255};
inline constexpr FColor FColor::Transparent{0, 0, 0, 0};
inline constexpr FColor FColor::Red{255, 0, 0, 255};
inline constexpr FColor FColor::Green{0, 255, 0, 255};
inline constexpr FColor FColor::Blue{0, 0, 255, 255};
inline constexpr FColor FColor::Yellow{255, 255, 0, 255};
inline constexpr FColor FColor::Cyan{0, 255, 255, 255};
inline constexpr FColor FColor::Magenta{255, 0, 255, 255};

// A linear-space colour of four floats.
struct FLinearColor
{
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 0;

    constexpr FLinearColor() = default;
    constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA)
    {
    }
    // Decodes an sRGB-encoded FColor (same as FromSRGBColor); use FColor::ReinterpretAsLinear for plain /
    // 255.
    explicit FLinearColor(const FColor& C);

    static const FLinearColor White;
    static const FLinearColor Black;
    static const FLinearColor Transparent;
    static const FLinearColor Red;
    static const FLinearColor Green;
    static const FLinearColor Blue;

    // The standard sRGB transfer function, for one channel in [0, 1].
    static float LinearToSRGB(float Linear);
    static float SRGBToLinear(float Encoded);

    // R, G and B decoded from sRGB, alpha / 255.
    static FLinearColor FromSRGBColor(const FColor& C);

    // Clamps to [0, 1] (NaN to 0), sRGB-encodes R, G and B when bSRGB, and rounds each channel to the nearest
    // of 0..255; alpha is never encoded.
    FColor ToFColor(bool bSRGB) const;
    FColor ToFColorSRGB() const { return ToFColor(true); }
    FColor QuantizeRound() const { return ToFColor(false); }

    constexpr FLinearColor operator+(const FLinearColor& C) const
    {
        return {R + C.R, G + C.G, B + C.B, A + C.A};
    }
    constexpr FLinearColor operator-(const FLinearColor& C) const
    {
        return {R - C.R, G - C.G, B - C.B, A - C.A};
    }
    constexpr FLinearColor operator*(const FLinearColor& C) const
    {
        return {R * C.R, G * C.G, B * C.B, A * C.A};
    }
    constexpr FLinearColor operator*(float S) const { return {R * S, G * S, B * S, A * S}; }
    constexpr bool operator==(const FLinearColor& C) const
    {
        return R == C.R && G == C.G && B == C.B && A == C.A;
    }
    constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }
    bool Equals(const FLinearColor& C, float Tolerance = 1.e-4f) const
    {
        return std::abs(R - C.R) <= Tolerance && std::abs(G - C.G) <= Tolerance &&
               std::abs(B - C.B) <= Tolerance && std::abs(A - C.A) <= Tolerance;
    }
    FLinearColor GetClamped(float InMin = 0.0f, float InMax = 1.0f) const;

    // "(R=1.000000,G=0.000000,B=0.000000,A=1.000000)"
    std::string ToString() const;
};

inline constexpr FLinearColor FLinearColor::White{1, 1, 1, 1};
inline constexpr FLinearColor FLinearColor::Black{0, 0, 0, 1};
inline constexpr FLinearColor FLinearColor::Transparent{0, 0, 0, 0};
inline constexpr FLinearColor FLinearColor::Red{1, 0, 0, 1};
inline constexpr FLinearColor FLinearColor::Green{0, 1, 0, 1};
inline constexpr FLinearColor FLinearColor::Blue{0, 0, 1, 1};
