// The rig helpers' mathematics: the crop's outline rule per category, the lens linking and the normalized
// carrier-local coordinate of a volume camera.

#include "TarvixCarrierCoordinates.h"
#include "TarvixCropOutline.h"
#include "TarvixLensMath.h"

#include "core/Math/Rotator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The azimuth of a guide path point on an ellipse with half-axes X and Y (local Y is negated).
double AzimuthDeg(const FVector& Point, double X, double Y)
{
    return std::atan2(-Point.Y / Y, Point.X / X) * TarvixLens::RadiansToDegrees;
}
} // namespace

TEST(TarvixCropOutline, EachCategoryForcesItsShapeExtentsAndVisibility)
{
    const struct
    {
        int32_t Category;
        bool bSphereIn;
        bool bSphere;
        FVector Extent;
        bool bBox, bBall, bPath;
        size_t Points;
    } Cases[] = {
        {0, false, false, FVector(100, 150, 25), true, false, false, 0},
        {3, true, true, FVector(100, 150, 25), false, true, false, 0},
        {4, true, false, FVector(100, 150, 25), true, false, false, 0},
        {5, false, true, FVector(100, 150, 25), false, true, false, 0},
        {6, true, false, FVector(100, 150, 25), true, false, false, 0},
        {7, true, false, FVector(100, 150, 0.5), true, false, false, 0},
        {8, true, false, FVector(100, 150, 0.5), false, false, true, 64},
        {9, true, false, FVector(100, 0.5, 0.5), false, false, true, 2},
        {10, false, true, FVector(100, 150, 25), false, true, false, 0},
        {11, true, false, FVector(100, 150, 25), true, false, false, 0},
    };
    for (const auto& Case : Cases)
    {
        TarvixCropOutline::FSettings Settings;
        Settings.CameraCategory = Case.Category;
        Settings.bSphere = Case.bSphereIn;
        Settings.BoxSizeMeters = FVector(2.0, -3.0, 0.5); // a negative size outlines as its absolute value
        const TarvixCropOutline::FOutline Outline = TarvixCropOutline::Compute(Settings);
        EXPECT_EQ(Outline.bSphere, Case.bSphere) << Case.Category;
        EXPECT_EQ(Outline.BoxExtentCm, Case.Extent) << Case.Category;
        EXPECT_EQ(Outline.bBoxVisible, Case.bBox) << Case.Category;
        EXPECT_EQ(Outline.bSphereVisible, Case.bBall) << Case.Category;
        EXPECT_EQ(Outline.bPathVisible, Case.bPath) << Case.Category;
        EXPECT_EQ(Outline.PathPoints.size(), Case.Points) << Case.Category;
        EXPECT_FLOAT_EQ(Outline.SphereRadiusCm, 100.0f) << Case.Category;
    }
}

TEST(TarvixCropOutline, RingsArcsLinesAndDegenerateSizes)
{
    TarvixCropOutline::FSettings Ring;
    Ring.CameraCategory = 8;
    Ring.AzimuthCenterDeg = 10.0;
    const TarvixCropOutline::FOutline Full = TarvixCropOutline::Compute(Ring);
    EXPECT_TRUE(Full.bClosedLoop);
    for (size_t Index = 0; Index < Full.PathPoints.size(); ++Index)
    {
        const double Expected = std::remainder(10.0 + Index * 5.625, 360.0);
        EXPECT_NEAR(std::remainder(AzimuthDeg(Full.PathPoints[Index], 100, 100) - Expected, 360.0), 0.0, 1e-9)
            << Index;
    }

    TarvixCropOutline::FSettings Arc = Ring;
    Arc.AzimuthCenterDeg = 0.0;
    Arc.AzimuthSpanDeg = 90.0;
    const TarvixCropOutline::FOutline Open = TarvixCropOutline::Compute(Arc);
    EXPECT_FALSE(Open.bClosedLoop);
    EXPECT_NEAR(AzimuthDeg(Open.PathPoints.front(), 100, 100), -45.0, 1e-9);
    EXPECT_NEAR(AzimuthDeg(Open.PathPoints.back(), 100, 100), 45.0, 1e-9);
    EXPECT_NEAR(AzimuthDeg(Open.PathPoints[1], 100, 100) - AzimuthDeg(Open.PathPoints[0], 100, 100),
                90.0 / 63.0, 1e-9);

    TarvixCropOutline::FSettings Ellipse = Ring;
    Ellipse.AzimuthCenterDeg = 0.0;
    Ellipse.BoxSizeMeters = FVector(4.0, 2.0, 1.0);
    const TarvixCropOutline::FOutline Oval = TarvixCropOutline::Compute(Ellipse);
    EXPECT_NEAR(Oval.PathPoints[0].X, 200.0, 1e-9);
    EXPECT_NEAR(Oval.PathPoints[16].X, 0.0, 1e-9); // +90 degrees
    EXPECT_NEAR(Oval.PathPoints[16].Y, -100.0, 1e-9);
    EXPECT_EQ(Oval.PathPoints[16].Z, 0.0);

    TarvixCropOutline::FSettings ZeroSpan = Arc;
    ZeroSpan.AzimuthCenterDeg = 30.0;
    ZeroSpan.AzimuthSpanDeg = 0.0;
    for (const FVector& Point : TarvixCropOutline::Compute(ZeroSpan).PathPoints)
    {
        EXPECT_NEAR(AzimuthDeg(Point, 100, 100), 30.0, 1e-9);
    }

    TarvixCropOutline::FSettings Line;
    Line.CameraCategory = 9;
    Line.BoxSizeMeters = FVector(3.0, 2.0, 2.0);
    const TarvixCropOutline::FOutline Straight = TarvixCropOutline::Compute(Line);
    EXPECT_EQ(Straight.PathPoints, (std::vector<FVector>{FVector(-150, 0, 0), FVector(150, 0, 0)}));
    EXPECT_FALSE(Straight.bClosedLoop);

    TarvixCropOutline::FSettings Degenerate;
    Degenerate.BoxSizeMeters = FVector(0.0, 0.0, 0.0);
    Degenerate.RadiusMeters = -4.0;
    const TarvixCropOutline::FOutline Flat = TarvixCropOutline::Compute(Degenerate);
    EXPECT_EQ(Flat.BoxExtentCm, FVector::ZeroVector);
    EXPECT_FLOAT_EQ(Flat.SphereRadiusCm, 0.0001f); // raised to 0.000001 m
}

TEST(TarvixLens, FieldOfViewAndFocalLengthLinkBothWays)
{
    EXPECT_NEAR(TarvixLens::FocalFromFov(36.0, 90.0), 18.0, 1e-12);
    EXPECT_NEAR(TarvixLens::FovFromFocal(36.0, 18.0), 90.0, 1e-12);
    EXPECT_NEAR(TarvixLens::FocalFromFov(36.0, 60.0), 31.176914536, 1e-9); // the default focal length
    EXPECT_NEAR(TarvixLens::FovFromFocal(36.0, TarvixLens::FocalFromFov(36.0, 12.5)), 12.5, 1e-12);
}

TEST(TarvixCarrier, NormalizedCoordinatesFollowTheCarriersRootAndBox)
{
    const FVector Cube(2.0, 2.0, 2.0);
    const FTransform Plain;
    EXPECT_EQ(*TarvixCarrier::Normalize(Plain, FVector(50, -100, 0), Cube), FVector(0.25, -0.5, 0.0));
    const FTransform ScaledX(FRotator::ZeroRotator, FVector::ZeroVector, FVector(2, 1, 1));
    EXPECT_EQ(*TarvixCarrier::Normalize(ScaledX, FVector(50, -100, 0), Cube), FVector(0.125, -0.5, 0.0));

    // Turned 90 degrees about Z and moved: world +Y is the carrier's +X.
    const FTransform Turned(FRotator(0, 90, 0), FVector(1000, 0, 0), FVector(1, 1, 1));
    const FVector Turn = *TarvixCarrier::Normalize(Turned, FVector(1000, 50, 100), Cube);
    EXPECT_NEAR(Turn.X, 0.25, 1e-12);
    EXPECT_NEAR(Turn.Y, 0.0, 1e-12);
    EXPECT_NEAR(Turn.Z, 0.5, 1e-12);

    // A flattened axis (scale 0) drops out instead of dividing by zero.
    const FTransform Flat(FRotator::ZeroRotator, FVector::ZeroVector, FVector(1, 1, 0));
    EXPECT_EQ(TarvixCarrier::Normalize(Flat, FVector(0, 0, 77), Cube)->Z, 0.0);

    EXPECT_FALSE(TarvixCarrier::Normalize(Plain, FVector(1, 1, 1), FVector(2, 0, 2)));
    EXPECT_FALSE(TarvixCarrier::Normalize(Plain, FVector(1, 1, 1), FVector(2, -1, 2)));
    EXPECT_FALSE(TarvixCarrier::Normalize(Plain, FVector(NAN, 0, 0), Cube));

    EXPECT_TRUE(TarvixCarrier::IsSamePosition(FVector(0.25, 0, 0), FVector(0.25 + 0.9e-8, 0, 0)));
    EXPECT_FALSE(TarvixCarrier::IsSamePosition(FVector(0.25, 0, 0), FVector(0.25 + 2e-8, 0, 0)));
}
