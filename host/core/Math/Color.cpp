#include "core/Math/Color.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Channels are worked in double so that rounding to bytes is exact at the halfway points.
double Clamp01(double V)
{
    return V > 0.0 ? (V < 1.0 ? V : 1.0) : 0.0; // NaN fails V > 0 and becomes 0
}

double EncodeSRGB(double Linear)
{
    const double C = Clamp01(Linear);
    return C <= 0.0031308 ? C * 12.92 : 1.055 * std::pow(C, 1.0 / 2.4) - 0.055;
}

double DecodeSRGB(double Encoded)
{
    const double C = Clamp01(Encoded);
    return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

uint8_t Quantize(double V)
{
    return static_cast<uint8_t>(std::floor(Clamp01(V) * 255.0 + 0.5));
}
} // namespace

float FLinearColor::LinearToSRGB(float Linear)
{
    return static_cast<float>(EncodeSRGB(Linear));
}

float FLinearColor::SRGBToLinear(float Encoded)
{
    return static_cast<float>(DecodeSRGB(Encoded));
}

FLinearColor::FLinearColor(const FColor& C) : FLinearColor(FromSRGBColor(C)) {}

FLinearColor FLinearColor::FromSRGBColor(const FColor& C)
{
    auto Decode = [](uint8_t Byte) { return static_cast<float>(DecodeSRGB(Byte / 255.0)); };
    return {Decode(C.R), Decode(C.G), Decode(C.B), C.A / 255.0f};
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
    if (!bSRGB)
        return FColor(Quantize(R), Quantize(G), Quantize(B), Quantize(A));
    return FColor(Quantize(EncodeSRGB(R)), Quantize(EncodeSRGB(G)), Quantize(EncodeSRGB(B)), Quantize(A));
}

FLinearColor FLinearColor::GetClamped(float InMin, float InMax) const
{
    auto C = [InMin, InMax](float V) { return std::clamp(V, InMin, InMax); };
    return {C(R), C(G), C(B), C(A)};
}

std::string FLinearColor::ToString() const
{
    char Buffer[128];
    std::snprintf(Buffer, sizeof(Buffer), "(R=%f,G=%f,B=%f,A=%f)", R, G, B, A);
    return Buffer;
}

FLinearColor FColor::ReinterpretAsLinear() const
{
    return {R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f};
}

std::string FColor::ToHex() const
{
    char Buffer[16];
    std::snprintf(Buffer, sizeof(Buffer), "%02X%02X%02X%02X", R, G, B, A);
    return Buffer;
}

std::string FColor::ToString() const
{
    char Buffer[48];
    std::snprintf(Buffer, sizeof(Buffer), "(R=%u,G=%u,B=%u,A=%u)", unsigned(R), unsigned(G), unsigned(B),
                  unsigned(A));
    return Buffer;
}
