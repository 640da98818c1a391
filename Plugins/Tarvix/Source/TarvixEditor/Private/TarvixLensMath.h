#pragma once
// The carrier lens: a horizontal field of view linked to a focal length through the sensor width.

#include <cmath>

namespace TarvixLens
{
inline constexpr double DegreesToRadians = 0.017453292519943295;
inline constexpr double RadiansToDegrees = 57.29577951308232;

// The focal length (mm) that gives FovDeg across a sensor SensorWidthMm wide.
inline double FocalFromFov(double SensorWidthMm, double FovDeg)
{
    return SensorWidthMm / (2.0 * std::tan(FovDeg * DegreesToRadians * 0.5));
}

// The horizontal field of view (degrees) of FocalMm across a sensor SensorWidthMm wide.
inline double FovFromFocal(double SensorWidthMm, double FocalMm)
{
    return 2.0 * std::atan(SensorWidthMm / (2.0 * FocalMm)) * RadiansToDegrees;
}
} // namespace TarvixLens
