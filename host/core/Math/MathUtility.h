#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Tolerances and constants shared by the math value types (all double precision).
inline constexpr double UE_PI = 3.1415926535897932384626433832795;
inline constexpr double UE_DOUBLE_PI = UE_PI;
inline constexpr double UE_HALF_PI = UE_PI / 2.0;
inline constexpr double UE_TWO_PI = UE_PI * 2.0;
inline constexpr double UE_SMALL_NUMBER = 1.e-8;
inline constexpr double UE_KINDA_SMALL_NUMBER = 1.e-4;
inline constexpr double UE_DOUBLE_SMALL_NUMBER = 1.e-8;
inline constexpr double UE_DOUBLE_KINDA_SMALL_NUMBER = 1.e-4;
inline constexpr double UE_BIG_NUMBER = 3.4e+38;
// A vector or quaternion whose squared size is within this of 1 counts as normalised.
inline constexpr double UE_THRESH_VECTOR_NORMALIZED = 0.01;
inline constexpr double UE_THRESH_QUAT_NORMALIZED = 0.01;

// Small scalar helpers under the engine's names.
struct FMath
{
    template <typename T> static constexpr T Abs(T A) { return A < T(0) ? -A : A; }
    template <typename T> static constexpr T Min(T A, T B) { return B < A ? B : A; }
    template <typename T> static constexpr T Max(T A, T B) { return A < B ? B : A; }
    template <typename T> static constexpr T Clamp(T X, T Lo, T Hi)
    {
        return X < Lo ? Lo : (Hi < X ? Hi : X);
    }
    template <typename T> static constexpr T Square(T A) { return A * A; }
    template <typename T, typename U> static constexpr T Lerp(const T& A, const T& B, const U& Alpha)
    {
        return static_cast<T>(A + Alpha * (B - A));
    }

    static double Sqrt(double A) { return std::sqrt(A); }
    static double InvSqrt(double A) { return 1.0 / std::sqrt(A); }
    static double Sin(double A) { return std::sin(A); }
    static double Cos(double A) { return std::cos(A); }
    static double Tan(double A) { return std::tan(A); }
    static double Asin(double A) { return std::asin(Clamp(A, -1.0, 1.0)); }
    static double Acos(double A) { return std::acos(Clamp(A, -1.0, 1.0)); }
    static double Atan2(double Y, double X) { return std::atan2(Y, X); }
    static double Fmod(double X, double Y) { return std::fmod(X, Y); }
    static void SinCos(double* S, double* C, double A)
    {
        *S = std::sin(A);
        *C = std::cos(A);
    }

    static constexpr double DegreesToRadians(double Deg) { return Deg * (UE_PI / 180.0); }
    static constexpr double RadiansToDegrees(double Rad) { return Rad * (180.0 / UE_PI); }

    // Wraps an angle in degrees into (-180, 180].
    static double UnwindDegrees(double A)
    {
        A = std::fmod(A, 360.0);
        if (A < 0.0)
            A += 360.0;
        return A > 180.0 ? A - 360.0 : A;
    }

    static bool IsNaN(double A) { return std::isnan(A); }
    static bool IsFinite(double A) { return std::isfinite(A); }
    static bool IsNearlyEqual(double A, double B, double Tolerance = UE_SMALL_NUMBER)
    {
        return std::fabs(A - B) <= Tolerance;
    }
    static bool IsNearlyZero(double A, double Tolerance = UE_SMALL_NUMBER)
    {
        return std::fabs(A) <= Tolerance;
    }

    static int32_t FloorToInt(double A) { return static_cast<int32_t>(std::floor(A)); }
    static int32_t RoundToInt(double A) { return static_cast<int32_t>(std::floor(A + 0.5)); }
    static int32_t TruncToInt(double A) { return static_cast<int32_t>(A); }
};

// Names one of the three axes of a rotation, matrix or transform.
namespace EAxis
{
enum Type
{
    None,
    X,
    Y,
    Z
};
}
