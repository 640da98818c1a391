#pragma once

// FFloat16: an IEEE 754 half-precision float (1 sign bit, 5 exponent bits, 10 mantissa bits) as render data
// stores texture coordinates. Converts from float with round-to-nearest-even (overflow to infinity, NaN kept)
// and widens to float exactly.

#include <bit>
#include <cstdint>

struct FFloat16
{
    uint16_t Encoded = 0;

    constexpr FFloat16() = default;
    constexpr explicit FFloat16(float Value) : Encoded(FromFloat(Value)) {}

    static constexpr FFloat16 FromBits(uint16_t Bits)
    {
        FFloat16 Half;
        Half.Encoded = Bits;
        return Half;
    }

    constexpr float GetFloat() const { return ToFloat(Encoded); }
    constexpr operator float() const { return GetFloat(); }
    constexpr bool operator==(const FFloat16&) const = default;

    static constexpr float ToFloat(uint16_t Bits)
    {
        const uint32_t Sign = static_cast<uint32_t>(Bits & 0x8000u) << 16;
        const uint32_t Exponent = (Bits >> 10) & 0x1Fu;
        uint32_t Mantissa = Bits & 0x3FFu;
        if (Exponent == 0x1F) // infinity or NaN
        {
            return std::bit_cast<float>(Sign | 0x7F800000u | (Mantissa << 13));
        }
        if (Exponent == 0)
        {
            if (Mantissa == 0)
            {
                return std::bit_cast<float>(Sign);
            }
            // Subnormal: shift until the leading one reaches the implicit bit.
            int32_t Shift = 0;
            while ((Mantissa & 0x400u) == 0)
            {
                Mantissa <<= 1;
                ++Shift;
            }
            Mantissa &= 0x3FFu;
            const uint32_t FloatExponent = static_cast<uint32_t>(127 - 15 + 1 - Shift);
            return std::bit_cast<float>(Sign | (FloatExponent << 23) | (Mantissa << 13));
        }
        return std::bit_cast<float>(Sign | ((Exponent + 127 - 15) << 23) | (Mantissa << 13));
    }

    static constexpr uint16_t FromFloat(float Value)
    {
        const uint32_t Bits = std::bit_cast<uint32_t>(Value);
        const uint16_t Sign = static_cast<uint16_t>((Bits >> 16) & 0x8000u);
        const uint32_t Abs = Bits & 0x7FFFFFFFu;
        if (Abs >= 0x7F800000u) // infinity or NaN (a NaN keeps a mantissa bit)
        {
            return static_cast<uint16_t>(Sign | 0x7C00u | (Abs > 0x7F800000u ? 0x200u : 0u));
        }
        if (Abs >= 0x477FF000u) // rounds to beyond 65504
        {
            return static_cast<uint16_t>(Sign | 0x7C00u);
        }
        if (Abs < 0x38800000u) // below the smallest normal half: subnormal or zero
        {
            if (Abs < 0x33000000u) // below half the smallest subnormal
            {
                return Sign;
            }
            const uint32_t Exponent = Abs >> 23;
            const uint32_t Mantissa = (Abs & 0x7FFFFFu) | 0x800000u;
            const uint32_t Shift = 126 - Exponent; // 14 .. 24
            const uint32_t Kept = Mantissa >> Shift;
            const uint32_t Rest = Mantissa & ((1u << Shift) - 1u);
            const uint32_t Halfway = 1u << (Shift - 1u);
            const uint32_t Rounded = Kept + ((Rest > Halfway || (Rest == Halfway && (Kept & 1u))) ? 1u : 0u);
            return static_cast<uint16_t>(Sign | Rounded);
        }
        // Normal: rebias the exponent and round the 13 dropped mantissa bits to nearest even.
        const uint32_t Rebased = Abs - ((127u - 15u) << 23);
        const uint32_t Kept = Rebased >> 13;
        const uint32_t Rest = Rebased & 0x1FFFu;
        const uint32_t Rounded = Kept + ((Rest > 0x1000u || (Rest == 0x1000u && (Kept & 1u))) ? 1u : 0u);
        return static_cast<uint16_t>(Sign | Rounded);
    }
};

// Two half floats, as half-precision texture coordinates are stored.
struct FVector2DHalf
{
    FFloat16 X;
    FFloat16 Y;
};
