#include "TarvixNumberText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace TarvixNumberText
{
namespace
{
char* PutByLibrary(char* At, double Value, int Precision)
{
    // std::to_chars with a precision gives exactly printf's characters, by the C++ standard.
    return std::to_chars(At, At + MaxGeneral, Value, std::chars_format::general, Precision).ptr;
}

#if defined(__SIZEOF_INT128__)
using uint128 = unsigned __int128;

// The fixed notation of printf's %g covers 10^-4 <= |Value| < 10^Precision, so a value is scaled by 10^Scale
// with Scale = Precision - 1 - Exponent <= 20 to bring its digits before the point; 5^20 < 2^47.
constexpr int MaxScale = 20;

template <uint64_t Base, size_t Count> constexpr std::array<uint64_t, Count> Powers()
{
    std::array<uint64_t, Count> Result{};
    uint64_t Power = 1;
    for (uint64_t& Each : Result)
    {
        Each = Power;
        Power *= Base;
    }
    return Result;
}
constexpr std::array<uint64_t, 18> PowersOf10 = Powers<10, 18>();
constexpr std::array<uint64_t, MaxScale + 1> PowersOf5 = Powers<5, MaxScale + 1>();

// The Precision significant digits of Value (positive, normal, finite), correctly rounded, and its decimal
// exponent, computed exactly with integers: Value = Mantissa * 2^Binary, so Value * 10^Scale =
// Mantissa * 5^Scale * 2^(Binary + Scale), a product below 2^100 whose division by a power of two leaves an
// exact remainder. False where that does not apply: outside the fixed notation, or an exact tie, which is
// left to the library's rounding (printf rounds ties to even).
bool ExactDigits(double Value, int Precision, uint64_t& OutDigits, int& OutExponent)
{
    const uint64_t Bits = std::bit_cast<uint64_t>(Value);
    const uint64_t Mantissa = (Bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int Binary = static_cast<int>((Bits >> 52) & 0x7FF) - 1075;
    // 2^(Binary + 52) <= Value < 2^(Binary + 53), so floor(log10(Value)) is floor((Binary + 52) * log10(2))
    // or one more; 78913 / 2^18 is log10(2) closely enough for every exponent a double has.
    int Exponent = ((Binary + 52) * 78913) >> 18;
    const uint64_t Low = PowersOf10[Precision - 1], High = PowersOf10[Precision];
    for (int Attempt = 0; Attempt < 2; ++Attempt, ++Exponent)
    {
        const int Scale = Precision - 1 - Exponent;
        if (Exponent < -4 || Exponent >= Precision || Scale > MaxScale)
        {
            return false;
        }
        const uint128 Scaled = static_cast<uint128>(Mantissa) * PowersOf5[Scale];
        const int Shift = -(Binary + Scale);
        uint128 Whole;
        bool bRoundUp = false;
        if (Shift <= 0)
        {
            Whole = Scaled << -Shift; // below 10^(Precision + 1): the value is at most ten times its digits
        }
        else
        {
            if (Shift >= 127)
            {
                return false;
            }
            Whole = Scaled >> Shift;
            const uint128 Rest = Scaled & ((static_cast<uint128>(1) << Shift) - 1);
            const uint128 Half = static_cast<uint128>(1) << (Shift - 1);
            if (Rest == Half)
            {
                return false;
            }
            bRoundUp = Rest > Half;
        }
        if (Whole >= High)
        {
            continue; // the exponent is one more
        }
        if (Whole < Low)
        {
            return false;
        }
        uint64_t Digits = static_cast<uint64_t>(Whole) + (bRoundUp ? 1 : 0);
        if (Digits == High)
        {
            // Rounding carried into a new leading digit.
            Digits = Low;
            if (++Exponent >= Precision)
            {
                return false;
            }
        }
        OutDigits = Digits;
        OutExponent = Exponent;
        return true;
    }
    return false;
}

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The fixed notation of %g: Precision digits with the point after digit Exponent + 1, trailing zeros of the
// fraction and a bare point removed.
char* PutFixed(char* At, uint64_t Digits, int Exponent, int Precision)
{
    char Text[18];
    int Index = Precision;
    while (Index >= 2)
    {
        Index -= 2;
        std::memcpy(Text + Index, DigitPairs + 2 * (Digits % 100), 2);
        Digits /= 100;
    }
    if (Index == 1)
    {
        Text[0] = static_cast<char>('0' + Digits);
    }
    int Count = Precision;
    const int Whole = Exponent + 1; // digits before the point; none for values below 1
    while (Count > Whole && Text[Count - 1] == '0')
    {
        --Count; // the leading digit is never 0, so this stops at the point or before
    }
    if (Whole <= 0)
    {
        std::memcpy(At, "0.0000", static_cast<size_t>(2 - Whole));
        At += 2 - Whole;
        std::memcpy(At, Text, static_cast<size_t>(Count));
        return At + Count;
    }
    std::memcpy(At, Text, static_cast<size_t>(Whole));
    At += Whole;
    if (Count > Whole)
    {
        *At++ = '.';
        std::memcpy(At, Text + Whole, static_cast<size_t>(Count - Whole));
        At += Count - Whole;
    }
    return At;
}
#endif
} // namespace

char* PutGeneral(char* At, double Value, int Precision)
{
#if defined(__SIZEOF_INT128__)
    if (std::isnormal(Value) && Precision >= 1 && Precision <= 17)
    {
        uint64_t Digits = 0;
        int Exponent = 0;
        if (ExactDigits(std::fabs(Value), Precision, Digits, Exponent))
        {
            if (std::signbit(Value))
            {
                *At++ = '-';
            }
            return PutFixed(At, Digits, Exponent, Precision);
        }
    }
    else if (Value == 0.0)
    {
        // "%g" of a zero: its sign and one digit.
        if (std::signbit(Value))
        {
            *At++ = '-';
        }
        *At++ = '0';
        return At;
    }
#endif
    return PutByLibrary(At, Value, Precision);
}
} // namespace TarvixNumberText
