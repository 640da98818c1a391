// Camera calibration and capture alignment on small worlds: the numbers, the key order and every refusal.

#include "TarvixBridge.h"

#include "TarvixCalibrationTexts.h"
#include "WorldFixture.h"

#include "core/GameThread.h"
#include "world/CameraActor.h"
#include "world/CameraComponent.h"
#include "world/EngineGlobals.h"
#include "world/MinimalViewInfo.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/TextureRenderTarget.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <thread>

namespace
{
namespace Texts = TarvixCalibrationTexts;
using FJson = nlohmann::ordered_json;

std::vector<std::string> Keys(const FJson& Document)
{
    std::vector<std::string> Out;
    for (const auto& Item : Document.items())
    {
        Out.push_back(Item.key());
    }
    return Out;
}

std::string ErrorOf(const std::string& Answer)
{
    const FJson Document = FJson::parse(Answer);
    return Document.size() == 1 && Document.contains("error") ? Document["error"].get<std::string>()
                                                              : "(no error)";
}

class CalibrationTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        WorldTest::SetUp();
    }

    UCameraComponent* MakeCamera(float Aspect, bool bConstrain)
    {
        ACameraActor* Actor = World->SpawnActor<ACameraActor>(FVector(0, 0, 100), FRotator(0, 30, 0));
        UCameraComponent* Camera = Actor->GetCameraComponent();
        Camera->SetAspectRatio(Aspect);
        Camera->SetConstraintAspectRatio(bConstrain);
        return Camera;
    }

    USceneCaptureComponent2D* MakeCapture(int32_t Width, int32_t Height,
                                          const FVector& Location = FVector(100, 200, 300),
                                          const FRotator& Rotation = FRotator::ZeroRotator)
    {
        ASceneCapture2D* Actor = World->SpawnActor<ASceneCapture2D>(Location, Rotation);
        USceneCaptureComponent2D* Capture = Actor->GetCaptureComponent2D();
        Capture->TextureTarget = NewObject<UTextureRenderTarget2D>(nullptr, NAME_None, RF_Transient);
        Capture->TextureTarget->InitCustomFormat(Width, Height, PF_B8G8R8A8, true);
        return Capture;
    }

    static std::vector<double> Numbers(const FJson& Array)
    {
        std::vector<double> Out;
        for (const FJson& Item : Array)
        {
            if (Item.is_array())
            {
                for (const FJson& Inner : Item)
                    Out.push_back(Inner.get<double>());
            }
            else
            {
                Out.push_back(Item.get<double>());
            }
        }
        return Out;
    }
};
} // namespace

TEST_F(CalibrationTest, ACameraConstrainedToTheOutputAspectGivesItsIntrinsics)
{
    UCameraComponent* Camera = MakeCamera(1.777778f, true); // differs from 1920 / 1080 by less than 1e-5
    Camera->SetFieldOfView(70.0f);
    const std::string Answer = UTarvixBridge::GetCameraCalibration(Camera, 1920, 1080);
    const FJson Result = FJson::parse(Answer);
    EXPECT_EQ(Keys(Result), (std::vector<std::string>{"fx", "fy", "cx", "cy", "width", "height",
                                                      "horizontal_fov_degrees", "projection_source"}));
    EXPECT_EQ(Result["cx"].get<double>(), 960.0);
    EXPECT_EQ(Result["cy"].get<double>(), 540.0);
    // Exactly the renderer's own projection of the camera's view.
    FMinimalViewInfo View;
    Camera->GetCameraView(0.0f, View);
    const double Fx = View.CalculateProjectionMatrix().M[0][0] * 960.0;
    EXPECT_NEAR(Fx, 960.0 / std::tan(35.0 * UE_PI / 180.0), 1e-3);
    EXPECT_DOUBLE_EQ(Result["fx"].get<double>(), Fx);
    EXPECT_NEAR(Result["fy"].get<double>(), Fx, 1e-2); // square pixels within the single-precision aspect
    EXPECT_EQ(Result["width"].get<double>(), 1920.0);
    EXPECT_EQ(Result["height"].get<double>(), 1080.0);
    EXPECT_EQ(Result["horizontal_fov_degrees"].get<double>(), static_cast<double>(70.0f));
    EXPECT_EQ(Result["projection_source"], "FMinimalViewInfo::CalculateProjectionMatrix");
    EXPECT_NE(Answer.find("\r\n\t\"width\": 1920,"), std::string::npos)
        << Answer; // whole values, pretty form
}

TEST_F(CalibrationTest, CameraRefusals)
{
    UCameraComponent* Constrained = MakeCamera(16.0f / 9.0f, true);
    UCameraComponent* FourThree = MakeCamera(4.0f / 3.0f, true);
    UCameraComponent* Unconstrained = MakeCamera(16.0f / 9.0f, false);
    UCameraComponent* Orthographic = MakeCamera(16.0f / 9.0f, true);
    Orthographic->SetProjectionMode(ECameraProjectionMode::Orthographic);
    UCameraComponent* Wrapped = MakeCamera(16.0f / 9.0f, true);
    Wrapped->SetFieldOfView(270.0f);
    struct FCase
    {
        UCameraComponent* Camera;
        int32_t Width, Height;
        std::string_view Message;
    };
    const FCase Cases[] = {
        {nullptr, 1920, 1080, Texts::CameraNeedsArguments},
        {Constrained, 0, 1080, Texts::CameraNeedsArguments},
        {Constrained, 1920, -1, Texts::CameraNeedsArguments},
        {FourThree, 1920, 1080, Texts::CameraNotConstrained},
        {Unconstrained, 1920, 1080, Texts::CameraNotConstrained},
        {Orthographic, 1920, 1080, Texts::CameraNotConstrained},
        {Wrapped, 1920, 1080, Texts::CameraNotPinhole},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ErrorOf(UTarvixBridge::GetCameraCalibration(Case.Camera, Case.Width, Case.Height)),
                  Case.Message)
            << Case.Width << "x" << Case.Height;
    }
    std::string OffThread;
    std::thread([&] { OffThread = UTarvixBridge::GetCameraCalibration(Constrained, 1920, 1080); }).join();
    EXPECT_EQ(ErrorOf(OffThread), Texts::CameraNeedsArguments);
    EXPECT_TRUE(Constrained->bConstrainAspectRatio); // never changed
}

TEST_F(CalibrationTest, ACaptureReportsItsPoseInTheWorldOriginAndItsProjection)
{
    World->OriginLocation = FIntVector(1000, 0, -50);
    USceneCaptureComponent2D* Capture = MakeCapture(1024, 512);
    const FJson Result = FJson::parse(UTarvixBridge::GetSceneCaptureCalibration(Capture));
    EXPECT_EQ(Keys(Result), (std::vector<std::string>{"location_cm", "world_origin_cm", "rotation_deg",
                                                      "r_w2c", "fx", "fy", "cx", "cy", "custom_projection",
                                                      "width", "height", "horizontal_fov_degrees"}));
    EXPECT_EQ(Numbers(Result["location_cm"]), (std::vector<double>{1100, 200, 250}));
    EXPECT_EQ(Numbers(Result["world_origin_cm"]), (std::vector<double>{1000, 0, -50}));
    EXPECT_EQ(Numbers(Result["rotation_deg"]), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(Numbers(Result["r_w2c"]), (std::vector<double>{0, -1, 0, 0, 0, -1, 1, 0, 0}));
    EXPECT_NEAR(Result["fx"].get<double>(), 512.0, 1e-4);
    EXPECT_NEAR(Result["fy"].get<double>(), 512.0, 1e-4);
    EXPECT_EQ(Result["cx"].get<double>(), 512.0);
    EXPECT_EQ(Result["cy"].get<double>(), 256.0);
    EXPECT_EQ(Result["custom_projection"], false);
    EXPECT_EQ(Result["horizontal_fov_degrees"].get<double>(), 90.0);

    USceneCaptureComponent2D* Yawed = MakeCapture(64, 64, FVector::ZeroVector, FRotator(0, 90, 0));
    const FJson YawedResult = FJson::parse(UTarvixBridge::GetSceneCaptureCalibration(Yawed));
    const std::vector<double> Rows = Numbers(YawedResult["r_w2c"]);
    const double Expected[] = {-1, 0, 0, 0, 0, -1, 0, -1, 0};
    for (size_t Index = 0; Index < 9; ++Index)
    {
        EXPECT_NEAR(Rows[Index], Expected[Index], 1e-12) << Index;
    }
    EXPECT_NEAR(YawedResult["rotation_deg"][1].get<double>(), 90.0, 1e-9);

    // Without a world the origin is zero and the location is the component's own.
    USceneCaptureComponent2D* Loose = NewObject<USceneCaptureComponent2D>(nullptr, NAME_None, RF_Transient);
    Loose->TextureTarget = Capture->TextureTarget;
    Loose->SetRelativeLocation(FVector(5, 6, 7));
    const FJson LooseResult = FJson::parse(UTarvixBridge::GetSceneCaptureCalibration(Loose));
    EXPECT_EQ(Numbers(LooseResult["location_cm"]), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(Numbers(LooseResult["world_origin_cm"]), (std::vector<double>{0, 0, 0}));
}

TEST_F(CalibrationTest, CaptureReadRefusals)
{
    USceneCaptureComponent2D* NoTarget = MakeCapture(64, 64);
    NoTarget->TextureTarget = nullptr;
    USceneCaptureComponent2D* Orthographic = MakeCapture(64, 64);
    Orthographic->ProjectionType = ECameraProjectionMode::Orthographic;
    USceneCaptureComponent2D* Overscanned = MakeCapture(64, 64);
    Overscanned->Overscan = 0.1f;
    Overscanned->bUseCustomProjectionMatrix = true;
    USceneCaptureComponent2D* NaNOverscan = MakeCapture(64, 64);
    NaNOverscan->Overscan = NAN;
    USceneCaptureComponent2D* Wrapped = MakeCapture(64, 64);
    Wrapped->FOVAngle = 200.0f;
    USceneCaptureComponent2D* Empty = MakeCapture(0, 64);
    USceneCaptureComponent2D* BadCustom = MakeCapture(64, 64);
    BadCustom->bUseCustomProjectionMatrix = true; // the identity: M[2][3] is 0
    struct FCase
    {
        USceneCaptureComponent2D* Capture;
        std::string_view Message;
    };
    const FCase Cases[] = {
        {nullptr, Texts::CaptureNotAlignable},      {NoTarget, Texts::CaptureNotAlignable},
        {Orthographic, Texts::CaptureNotAlignable}, {Overscanned, Texts::CaptureNotAlignable},
        {NaNOverscan, Texts::CaptureNotAlignable},  {Wrapped, Texts::CaptureNotPinhole},
        {Empty, Texts::CaptureNotPinhole},          {BadCustom, Texts::CaptureNotPinhole},
    };
    for (size_t Index = 0; Index < std::size(Cases); ++Index)
    {
        EXPECT_EQ(ErrorOf(UTarvixBridge::GetSceneCaptureCalibration(Cases[Index].Capture)),
                  Cases[Index].Message)
            << Index;
    }
}

TEST_F(CalibrationTest, ConfiguringACaptureReproducesTheIntrinsicsItIsGiven)
{
    USceneCaptureComponent2D* Capture = MakeCapture(1920, 1080);
    Capture->Overscan = 0.25f;
    Capture->ProjectionType = ECameraProjectionMode::Orthographic;
    // The principal point's bounds are inclusive.
    const FJson Result =
        FJson::parse(UTarvixBridge::ConfigureSceneCaptureProjection(Capture, 960.0, 955.5, 1920.0, 0.0));
    ASSERT_FALSE(Result.contains("error")) << Result.dump();
    EXPECT_EQ(Result["custom_projection"], true);
    EXPECT_NEAR(Result["fx"].get<double>(), 960.0, 1e-9);
    EXPECT_NEAR(Result["fy"].get<double>(), 955.5, 1e-9);
    EXPECT_NEAR(Result["cx"].get<double>(), 1920.0, 1e-9);
    EXPECT_NEAR(Result["cy"].get<double>(), 0.0, 1e-9);
    EXPECT_NEAR(Result["horizontal_fov_degrees"].get<double>(), 90.0, 1e-5); // FX = W / 2
    EXPECT_EQ(Capture->ProjectionType, ECameraProjectionMode::Perspective);
    EXPECT_EQ(Capture->Overscan, 0.0f);
    EXPECT_TRUE(Capture->bUseCustomProjectionMatrix);
    EXPECT_EQ(Capture->CustomProjectionMatrix.M[3][2], static_cast<double>(GNearClippingPlane));

    // A tiny custom near plane is floored.
    Capture->bOverride_CustomNearClippingPlane = true;
    Capture->CustomNearClippingPlane = 0.0001f;
    UTarvixBridge::ConfigureSceneCaptureProjection(Capture, 800, 800, 960, 540);
    EXPECT_EQ(Capture->CustomProjectionMatrix.M[3][2], 0.001);
}

TEST_F(CalibrationTest, ConfigureRefusalsLeaveTheCaptureUnchanged)
{
    USceneCaptureComponent2D* Capture = MakeCapture(640, 480);
    Capture->FOVAngle = 75.0f;
    USceneCaptureComponent2D* NoTarget = MakeCapture(640, 480);
    NoTarget->TextureTarget = nullptr;
    USceneCaptureComponent2D* Empty = MakeCapture(0, 480);
    struct FCase
    {
        USceneCaptureComponent2D* Capture;
        double FX, FY, CX, CY;
        std::string_view Message;
    };
    const double Inf = INFINITY;
    const FCase Cases[] = {
        {nullptr, 500, 500, 320, 240, Texts::ConfigureNeedsArguments},
        {NoTarget, 500, 500, 320, 240, Texts::ConfigureNeedsArguments},
        {Capture, 0, 500, 320, 240, Texts::ConfigureNeedsArguments},
        {Capture, 500, -1, 320, 240, Texts::ConfigureNeedsArguments},
        {Capture, 500, 500, NAN, 240, Texts::ConfigureNeedsArguments},
        {Capture, Inf, 500, 320, 240, Texts::ConfigureNeedsArguments},
        {Capture, 500, 500, 640.0001, 240, Texts::ConfigureBadPrincipalPoint},
        {Capture, 500, 500, -0.5, 240, Texts::ConfigureBadPrincipalPoint},
        {Capture, 500, 500, 320, 480.5, Texts::ConfigureBadPrincipalPoint},
        {Empty, 500, 500, 0, 0, Texts::ConfigureBadPrincipalPoint},
    };
    for (size_t Index = 0; Index < std::size(Cases); ++Index)
    {
        const FCase& Case = Cases[Index];
        EXPECT_EQ(ErrorOf(UTarvixBridge::ConfigureSceneCaptureProjection(Case.Capture, Case.FX, Case.FY,
                                                                         Case.CX, Case.CY)),
                  Case.Message)
            << Index;
    }
    std::string OffThread;
    std::thread([&]
                { OffThread = UTarvixBridge::ConfigureSceneCaptureProjection(Capture, 500, 500, 320, 240); })
        .join();
    EXPECT_EQ(ErrorOf(OffThread), Texts::ConfigureNeedsArguments);
    EXPECT_FALSE(Capture->bUseCustomProjectionMatrix);
    EXPECT_EQ(Capture->FOVAngle, 75.0f);
    EXPECT_EQ(Capture->CustomProjectionMatrix, FMatrix());
}
