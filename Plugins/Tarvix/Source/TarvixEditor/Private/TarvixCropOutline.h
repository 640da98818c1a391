#pragma once
// The outlines of the inspector crop and carrier actor, from its settings: which shape the category forces,
// the box's half-extent and the sphere's radius in centimetres, which outlines show, and the guide path (a
// ring or arc of 64 points for category 8, a two-point line along X for category 9, nothing otherwise) in the
// actor's local frame.

#include "core/Math/Vector.h"

#include <cstdint>
#include <vector>

namespace TarvixCropOutline
{
inline constexpr int32_t RingPointCount = 64;

struct FSettings
{
    int32_t CameraCategory = 0;
    bool bSphere = false; // as set; categories 4 and above override it
    FVector BoxSizeMeters = FVector(2.0, 2.0, 2.0);
    double RadiusMeters = 1.0;
    double AzimuthCenterDeg = 0.0;
    double AzimuthSpanDeg = 360.0;
};

struct FOutline
{
    bool bSphere = false; // the sphere flag after the category rule
    FVector BoxExtentCm = FVector::ZeroVector;
    float SphereRadiusCm = 0.0f;
    bool bBoxVisible = false;
    bool bSphereVisible = false;
    bool bPathVisible = false;
    std::vector<FVector> PathPoints;
    bool bClosedLoop = false;
};

// Categories 4 and above force the sphere flag: true for 5 and 10, false otherwise; 0 to 3 keep it.
bool SphereForCategory(int32_t CameraCategory, bool bSphere);

FOutline Compute(const FSettings& Settings);
} // namespace TarvixCropOutline
