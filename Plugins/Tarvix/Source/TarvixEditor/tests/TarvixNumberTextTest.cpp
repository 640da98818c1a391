// "%.<P>g" without printf: every case is compared with snprintf itself, at the two precisions the snapshot
// uses.

#include "TarvixNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
std::string Ours(double Value, int Precision)
{
    char Buffer[TarvixNumberText::MaxGeneral + 8];
    std::memset(Buffer, '#', sizeof(Buffer));
    char* End = TarvixNumberText::PutGeneral(Buffer, Value, Precision);
    EXPECT_LE(End - Buffer, static_cast<std::ptrdiff_t>(TarvixNumberText::MaxGeneral));
    return std::string(Buffer, End);
}

std::string Printf(double Value, int Precision)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof(Buffer), "%.*g", Precision, Value);
    return Buffer;
}

void ExpectSame(double Value, int Precision)
{
    ASSERT_EQ(Ours(Value, Precision), Printf(Value, Precision)) << "value " << Printf(Value, 25);
    ASSERT_EQ(Ours(-Value, Precision), Printf(-Value, Precision)) << "value " << Printf(-Value, 25);
}
} // namespace

TEST(TarvixNumberText, EdgesOfTheFixedNotationRoundingAndSpecialValues)
{
    const double Infinity = std::numeric_limits<double>::infinity();
    const double Values[] = {
        0.0, 1.0, 0.1, 0.5, 1.0 / 3.0, 2.0 / 3.0, 100.0, 1e5, 1e6, 123456.0, 1234567.0,
        // where %g switches between fixed and exponent notation, and the values on either side
        1e-4, 1e-5, 9.9999999999999991e-5, 1.0000000000000001e-4, 1e16, 1e17, 99999999999999984.0, 1e16 - 2.0,
        1e16 + 2.0, 999999.4, 999999.5, 999999.6, 99999.95, 0.000099999949999999997,
        // rounding that carries into a new leading digit, and exact ties (printf rounds them to even)
        0.99999999999999989, 9.9999999999999982, 123456.5, 123457.5, 0.5, 2.5, 1234567890123456.5,
        std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), std::nextafter(10.0, 0.0),
        std::nextafter(0.001, 0.0),
        // the extremes
        std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(), std::numeric_limits<double>::epsilon(),
        static_cast<double>(std::numeric_limits<float>::min()),
        static_cast<double>(std::numeric_limits<float>::max()), Infinity,
        std::numeric_limits<double>::quiet_NaN()};
    for (const double Value : Values)
    {
        ExpectSame(Value, 17);
        ExpectSame(Value, 6);
        ExpectSame(static_cast<double>(static_cast<float>(Value)), 6);
    }
    // Every precision, on values with many digits.
    for (int Precision = 1; Precision <= 17; ++Precision)
    {
        for (const double Value :
             {3.14159265358979312, 0.00123456789012345678, 98765.4321098765432, 0.95, 9.5})
        {
            ExpectSame(Value, Precision);
        }
    }
}

TEST(TarvixNumberText, AgreesWithPrintfAcrossTheMagnitudesOfMeshes)
{
    // Random doubles and widened floats from 1e-7 to 1e18, both sides of every power of ten in that span, and
    // neighbours of short decimals (the values most likely to round differently).
    std::mt19937_64 Random(11);
    std::uniform_real_distribution<double> Unit(1.0, 10.0);
    std::uniform_int_distribution<int> Power(-7, 18);
    for (int Index = 0; Index < 300000; ++Index)
    {
        const double Value = Unit(Random) * std::pow(10.0, Power(Random));
        ExpectSame(Value, 17);
        ExpectSame(static_cast<double>(static_cast<float>(Value)), 6);
    }
    for (int Exponent = -7; Exponent <= 18; ++Exponent)
    {
        double Value = std::pow(10.0, Exponent);
        for (int Step = 0; Step < 50; ++Step)
        {
            Value = std::nextafter(Value, 0.0);
        }
        for (int Step = 0; Step < 100; ++Step, Value = std::nextafter(Value, 1e300))
        {
            ExpectSame(Value, 17);
            ExpectSame(Value, 6);
        }
    }
    std::uniform_int_distribution<int> Short(0, 999999);
    for (int Index = 0; Index < 20000; ++Index)
    {
        const double Decimal = Short(Random) / 1000.0;
        ExpectSame(std::nextafter(Decimal, 0.0), 17);
        ExpectSame(Decimal, 17);
        ExpectSame(std::nextafter(Decimal, 1e9), 17);
    }
}
