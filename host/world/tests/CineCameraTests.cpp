#include "WorldFixture.h"
#include "world/CameraLensMath.h"
#include "world/CineCameraActor.h"
#include "world/CineCameraComponent.h"
#include "world/MinimalViewInfo.h"

#include <gtest/gtest.h>

TEST(CameraLensMathTest, FieldOfViewIsTheAngleTheSensorSubtendsAtTheFocalLength)
{
    struct FCase
    {
        float Sensor, Focal, Degrees;
    };
    const FCase Cases[] = {
        {36.0f, 18.0f, 90.0f},     // the sensor as wide as twice the focal length
        {36.0f, 50.0f, 39.5978f},  // full frame, normal lens
        {23.76f, 35.0f, 37.4974f}, // the default filmback and focal length
        {36.0f, 0.0f, 0.0f},       // no focal length: no picture
        {0.0f, 50.0f, 0.0f},       // no sensor
        {-1.0f, 50.0f, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(CameraLensMath::FieldOfViewDegrees(Case.Sensor, Case.Focal), Case.Degrees, 1e-3f)
            << Case.Sensor << " mm at " << Case.Focal << " mm";
    }
}

TEST_F(WorldTest, ACineCamerasViewFollowsItsFilmbackAndFocalLengthWithinTheLens)
{
    ACineCameraActor* Actor = World->SpawnActor<ACineCameraActor>();
    UCineCameraComponent* Camera = Actor->GetCineCameraComponent();
    ASSERT_NE(Camera, nullptr);
    EXPECT_EQ(Actor->GetRootComponent(), Camera);
    EXPECT_EQ(Camera->GetName(), "CameraComponent");

    FCameraFilmbackSettings Filmback;
    Filmback.SensorWidth = 36.0f;
    Filmback.SensorHeight = 24.0f;
    Camera->SetFilmback(Filmback);
    Camera->SetCurrentFocalLength(50.0f);
    FMinimalViewInfo View;
    Camera->GetCameraView(0.0f, View);
    EXPECT_NEAR(View.FOV, 39.5978f, 1e-3f);
    EXPECT_NEAR(View.AspectRatio, 1.5f, 1e-6f);
    EXPECT_TRUE(View.bConstrainAspectRatio);
    EXPECT_NEAR(Camera->GetVerticalFieldOfView(), 26.9915f, 1e-3f);

    // Out of the lens's range, the focal length and aperture stop at its ends; a sensor never shrinks to
    // nothing, so the view keeps a field of view.
    Camera->SetCurrentFocalLength(5000.0f);
    EXPECT_EQ(Camera->CurrentFocalLength, Camera->LensSettings.MaxFocalLength);
    Camera->SetCurrentAperture(0.5f);
    EXPECT_EQ(Camera->CurrentAperture, Camera->LensSettings.MinFStop);
    Filmback.SensorWidth = 0.0f;
    Camera->SetFilmback(Filmback);
    Camera->GetCameraView(0.0f, View);
    EXPECT_GT(View.FOV, 0.0f);
    EXPECT_GT(View.AspectRatio, 0.0f);
}
