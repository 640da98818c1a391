#pragma once

// The field of view a lens gives on a sensor: a pinhole of that focal length in front of a sensor of that
// size sees 2 * atan(size / (2 * focal length)) across it. Sizes and focal lengths in millimetres.

#include <cmath>

namespace CameraLensMath
{
// The angle in degrees across a sensor dimension of SensorSize mm behind a lens of FocalLength mm; 0 when
// either is not positive (no picture).
inline float FieldOfViewDegrees(float SensorSize, float FocalLength)
{
    if (!(SensorSize > 0.0f) || !(FocalLength > 0.0f))
    {
        return 0.0f;
    }
    const double Radians = 2.0 * std::atan(static_cast<double>(SensorSize) / (2.0 * FocalLength));
    return static_cast<float>(Radians * 180.0 / 3.14159265358979323846);
}
} // namespace CameraLensMath
