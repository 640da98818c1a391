#include "TarvixCalibrationMath.h"

#include "core/Math/Rotator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TarvixCalibration;

namespace
{
FMatrix Pinhole()
{
    return ReversedZPerspective(UE_PI / 4, UE_PI / 4, 1.0, 16.0 / 9.0, 10.0, 10.0);
}
} // namespace

TEST(TarvixCalibrationMath, PinholeTestChecksEveryConstrainedEntry)
{
    EXPECT_TRUE(IsPinholeProjection(Pinhole()));
    struct FCase
    {
        int Row, Col;
        double Value;
        bool bPasses;
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const FCase Cases[] = {
        {2, 0, 0.3, true},
        {2, 1, -0.2, true},
        {2, 2, 5.0, true}, // principal point and depth are
                           // free
        {2, 3, 1.0 + 1e-15, false},
        {3, 3, 1e-300, false},
        {3, 2, 0.0, false},
        {3, 2, -1.0, false},
        {0, 0, 0.0, false},
        {1, 1, -1.0, false},
        {0, 1, 1e-12, false},
        {1, 0, 1e-12, false},
        {0, 2, 0.1, false},
        {0, 3, 0.1, false},
        {1, 2, 0.1, false},
        {1, 3, 0.1, false},
        {3, 0, 0.1, false},
        {3, 1, 0.1, false},
        {2, 2, NaN, false},
        {2, 0, INFINITY, false},
    };
    for (const FCase& Case : Cases)
    {
        FMatrix M = Pinhole();
        M.M[Case.Row][Case.Col] = Case.Value;
        EXPECT_EQ(IsPinholeProjection(M), Case.bPasses) << Case.Row << "," << Case.Col << " = " << Case.Value;
    }
}

TEST(TarvixCalibrationMath, IntrinsicsAndTheConfiguredProjectionAreInverses)
{
    const FIntrinsics Centred = IntrinsicsFromProjection(Pinhole(), 1920, 1080);
    EXPECT_EQ(Centred.Cx, 960.0);
    EXPECT_EQ(Centred.Cy, 540.0);
    EXPECT_NEAR(Centred.Fx, 960.0, 1e-9);

    const FIntrinsics Given{800.0, 790.0, 1000.5, 500.25};
    const FMatrix M = ConfiguredProjection(Given, 1920, 1080, 0.001);
    EXPECT_TRUE(IsPinholeProjection(M));
    EXPECT_EQ(M.M[3][2], 0.001);
    EXPECT_EQ(M.M[2][3], 1.0);
    EXPECT_EQ(M.M[2][2], 0.0);
    const FIntrinsics Back = IntrinsicsFromProjection(M, 1920, 1080);
    EXPECT_NEAR(Back.Fx, Given.Fx, 1e-9);
    EXPECT_NEAR(Back.Fy, Given.Fy, 1e-9);
    EXPECT_NEAR(Back.Cx, Given.Cx, 1e-9);
    EXPECT_NEAR(Back.Cy, Given.Cy, 1e-9);
}

TEST(TarvixCalibrationMath, DefaultCaptureProjectionAndItsFieldOfViewWrap)
{
    // 1024 x 512 at 90 degrees: fx = fy = 512 within the single-precision tangent, centred.
    const FIntrinsics K = IntrinsicsFromProjection(DefaultCaptureProjection(90.0f, 1024, 512), 1024, 512);
    EXPECT_NEAR(K.Fx, 512.0, 1e-4);
    EXPECT_NEAR(K.Fy, 512.0, 1e-4);
    EXPECT_EQ(K.Cx, 512.0);
    EXPECT_EQ(K.Cy, 256.0);
    EXPECT_EQ(DefaultCaptureProjection(90.0f, 1024, 512).M[3][2], 1.0);
    // From 180 to 359 degrees the half angle's tangent is negative: no pinhole.
    for (const float Fov : {180.5f, 200.0f, 359.0f})
    {
        EXPECT_FALSE(IsPinholeProjection(DefaultCaptureProjection(Fov, 64, 64))) << Fov;
    }
    EXPECT_TRUE(IsPinholeProjection(DefaultCaptureProjection(179.0f, 64, 64)));
}

TEST(TarvixCalibrationMath, NearPlaneFloorsAndFieldOfView)
{
    EXPECT_EQ(ConfiguredNearPlane(0.0001f), 0.001);
    EXPECT_EQ(ConfiguredNearPlane(-3.0f), 0.001);
    EXPECT_EQ(ConfiguredNearPlane(12.5f), 12.5);
    EXPECT_EQ(PanoramaNearPlane(0.0f), 0.00001f);
    EXPECT_EQ(PanoramaNearPlane(10.0f), 10.0f / std::sqrt(3.0f));
    EXPECT_NEAR(ConfiguredFieldOfView(1920, 960), 90.0f, 1e-5f);
}

TEST(TarvixCalibrationMath, AxesAndWorldToCameraRows)
{
    struct FCase
    {
        FRotator Rotation;
        std::array<std::array<double, 3>, 3> Rows;
    };
    const FCase Cases[] = {
        {FRotator(0, 0, 0), {{{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}}},
        {FRotator(0, 90, 0), {{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}},
    };
    for (const FCase& Case : Cases)
    {
        const auto Rows = WorldToCameraRows(AxesOf(Case.Rotation.Quaternion()));
        for (int Row = 0; Row < 3; ++Row)
            for (int Col = 0; Col < 3; ++Col)
                EXPECT_NEAR(Rows[Row][Col], Case.Rows[Row][Col], 1e-12)
                    << Case.Rotation.Yaw << " " << Row << Col;
    }
    // A general rotation gives a proper rotation (determinant +1), and the axes match the engine's rotation.
    const FQuat Q = FRotator(20, 35, -50).Quaternion();
    const auto R = WorldToCameraRows(AxesOf(Q));
    const double Det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                       R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                       R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
    EXPECT_NEAR(Det, 1.0, 1e-12);
    EXPECT_TRUE(AxesOf(Q).Forward.Equals(Q.RotateVector(FVector(1, 0, 0)), 1e-12));
}

TEST(TarvixCalibrationMath, PanoramaArguments)
{
    for (const int Width : {128, 4096, 16384})
    {
        EXPECT_TRUE(IsValidPanoramaWidth(Width)) << Width;
    }
    for (const int Width : {127, 16385, 2049, 126, 0, -128})
    {
        EXPECT_FALSE(IsValidPanoramaWidth(Width)) << Width;
    }
    EXPECT_TRUE(HasPngExtension("/tmp/pano.png"));
    EXPECT_TRUE(HasPngExtension("/tmp/PANO.PNG"));
    EXPECT_TRUE(HasPngExtension(".Png"));
    EXPECT_FALSE(HasPngExtension("/tmp/pano.png.jpg"));
    EXPECT_FALSE(HasPngExtension("/tmp/pano.pn"));
    EXPECT_FALSE(HasPngExtension("png"));
}
