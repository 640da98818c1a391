#include "TarvixCropOutline.h"

#include <algorithm>
#include <cmath>

namespace TarvixCropOutline
{
namespace
{
constexpr double DegreesToRadians = 0.017453292519943295;
constexpr double MinRadiusMeters = 0.000001;
constexpr double FlatHalfExtentCm = 0.5;
} // namespace

bool SphereForCategory(int32_t CameraCategory, bool bSphere)
{
    if (CameraCategory < 4)
    {
        return bSphere;
    }
    return CameraCategory == 5 || CameraCategory == 10;
}

FOutline Compute(const FSettings& Settings)
{
    const int32_t Category = Settings.CameraCategory;
    FOutline Outline;
    Outline.bSphere = SphereForCategory(Category, Settings.bSphere);

    // Metres of full size to centimetres of half size.
    FVector Extent(std::abs(Settings.BoxSizeMeters.X) * 50.0, std::abs(Settings.BoxSizeMeters.Y) * 50.0,
                   std::abs(Settings.BoxSizeMeters.Z) * 50.0);
    if (Category == 7 || Category == 8)
    {
        Extent.Z = FlatHalfExtentCm;
    }
    else if (Category == 9)
    {
        Extent.Y = FlatHalfExtentCm;
        Extent.Z = FlatHalfExtentCm;
    }
    Outline.BoxExtentCm = Extent;
    Outline.SphereRadiusCm = static_cast<float>(std::max(MinRadiusMeters, Settings.RadiusMeters) * 100.0);

    Outline.bBoxVisible = !Outline.bSphere && Category != 8 && Category != 9;
    Outline.bSphereVisible = Outline.bSphere;
    Outline.bPathVisible = Category == 8 || Category == 9;

    if (Category == 8)
    {
        const bool bFullRing = Settings.AzimuthSpanDeg >= 360.0;
        Outline.PathPoints.reserve(RingPointCount);
        for (int32_t Index = 0; Index < RingPointCount; ++Index)
        {
            // A full ring spaces its points evenly; an arc puts its first and last points on the sector's
            // ends.
            const double Degrees = bFullRing ? Settings.AzimuthCenterDeg + Index * 360.0 / RingPointCount
                                             : Settings.AzimuthCenterDeg - Settings.AzimuthSpanDeg / 2.0 +
                                                   Index * Settings.AzimuthSpanDeg / (RingPointCount - 1);
            const double Angle = Degrees * DegreesToRadians;
            Outline.PathPoints.emplace_back(std::cos(Angle) * Extent.X, -std::sin(Angle) * Extent.Y, 0.0);
        }
        Outline.bClosedLoop = bFullRing;
    }
    else if (Category == 9)
    {
        Outline.PathPoints = {FVector(-Extent.X, 0.0, 0.0), FVector(Extent.X, 0.0, 0.0)};
    }
    return Outline;
}
} // namespace TarvixCropOutline
