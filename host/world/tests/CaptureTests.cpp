#include "WorldFixture.h"
#include "world/Actor.h"
#include "world/CameraActor.h"
#include "world/CameraComponent.h"
#include "world/EngineGlobals.h"
#include "world/MinimalViewInfo.h"
#include "world/SRGBEncode.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/SceneCaptureComponentCube.h"
#include "world/SceneRenderer.h"
#include "world/TextureRenderTarget.h"

#include <cmath>

namespace
{
// Records the views it is asked for and paints each pixel with its column, row and pass.
class FRecordingRenderer : public ISceneRenderer
{
  public:
    bool Render(const FSceneRenderView& View, ESceneRenderPass Pass, FSceneRenderImage& Out,
                std::string&) override
    {
        Views.push_back(View);
        Passes.push_back(Pass);
        Out.Width = View.Width;
        Out.Height = View.Height;
        Out.Pixels.resize(static_cast<size_t>(View.Width) * View.Height);
        for (int32_t Y = 0; Y < View.Height; ++Y)
            for (int32_t X = 0; X < View.Width; ++X)
                Out.Pixels[static_cast<size_t>(Y) * View.Width + X] =
                    FLinearColor(X / 4.0f, Y / 4.0f, static_cast<float>(Pass) / 8.0f, 0.25f);
        return true;
    }
    std::vector<FSceneRenderView> Views;
    std::vector<ESceneRenderPass> Passes;
};

class CaptureTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        FSceneRendererRegistry::Register(&Renderer);
    }
    void TearDown() override
    {
        FSceneRendererRegistry::Unregister(&Renderer);
        WorldTest::TearDown();
    }
    UTextureRenderTarget2D* MakeTarget(int32_t Width, int32_t Height, EPixelFormat Format)
    {
        UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(nullptr, NAME_None, RF_Transient);
        Target->InitCustomFormat(Width, Height, Format, true);
        Target->UpdateResourceImmediate(true);
        return Target;
    }
    FRecordingRenderer Renderer;
};
} // namespace

TEST(CameraProjection, FollowsTheSinglePrecisionPathWithReversedDepth)
{
    FMinimalViewInfo View;
    View.FOV = 90.0f;
    View.AspectRatio = 16.0f / 9.0f;
    View.bConstrainAspectRatio = true;
    const FMatrix M = View.CalculateProjectionMatrix();
    const double Theta = std::atan(std::tan(90.0f * 3.1415927f / 360.0f));
    EXPECT_EQ(M.M[0][0], 1.0 / std::tan(Theta));
    EXPECT_EQ(M.M[1][1], static_cast<double>(16.0f / 9.0f) / std::tan(Theta));
    EXPECT_EQ(M.M[2][3], 1.0);
    EXPECT_EQ(M.M[3][2], static_cast<double>(GNearClippingPlane));
    EXPECT_EQ(M.M[3][3], 0.0);
    EXPECT_EQ(M.M[2][2], 0.0);
    // Past 180 degrees the single-precision tangent turns negative.
    View.FOV = 270.0f;
    EXPECT_LT(View.CalculateProjectionMatrix().M[0][0], 0.0);
}

TEST_F(CaptureTest, CameraViewReportsTheComponentsSettingsAndPose)
{
    ACameraActor* Camera = World->SpawnActor<ACameraActor>(FVector(1, 2, 3), FRotator(0, 90, 0));
    UCameraComponent* Component = Camera->GetCameraComponent();
    Component->SetFieldOfView(60.0f);
    Component->SetAspectRatio(1.5f);
    Component->SetConstraintAspectRatio(true);
    FMinimalViewInfo View;
    Component->GetCameraView(0.0f, View);
    EXPECT_EQ(View.FOV, 60.0f);
    EXPECT_EQ(View.AspectRatio, 1.5f);
    EXPECT_TRUE(View.bConstrainAspectRatio);
    EXPECT_EQ(View.ProjectionMode, ECameraProjectionMode::Perspective);
    EXPECT_TRUE(View.Location.Equals(FVector(1, 2, 3)));
    EXPECT_NEAR(View.Rotation.Yaw, 90.0, 1e-9);
}

TEST_F(CaptureTest, RenderTargetsHoldTheirTexelsInTheirFormat)
{
    struct FCase
    {
        EPixelFormat Format;
        float Tolerance;
    };
    for (const FCase Case :
         {FCase{PF_B8G8R8A8, 0.51f / 255}, FCase{PF_FloatRGBA, 1e-3f}, FCase{PF_A32B32G32R32F, 0.0f}})
    {
        UTextureRenderTarget2D* Target = MakeTarget(3, 2, Case.Format);
        ASSERT_EQ(Target->GetFormat(), Case.Format);
        std::vector<FLinearColor> Read;
        ASSERT_TRUE(Target->ReadLinearColorPixels(Read));
        ASSERT_EQ(Read.size(), 6u);
        EXPECT_EQ(Read[5], Target->ClearColor); // cleared on creation
        const std::vector<FLinearColor> Written = {{0.1f, 0.2f, 0.3f, 1}, {1, 0, 0, 0.5f},
                                                   {0, 1, 0, 1},          {0, 0, 1, 1},
                                                   {0.5f, 0.5f, 0.5f, 1}, {0.9f, 0.8f, 0.7f, 0}};
        ASSERT_TRUE(Target->WriteLinearColorPixels(Written));
        ASSERT_TRUE(Target->ReadLinearColorPixels(Read));
        for (size_t Index = 0; Index < Written.size(); ++Index)
        {
            EXPECT_NEAR(Read[Index].R, Written[Index].R, Case.Tolerance) << Case.Format << " " << Index;
            EXPECT_NEAR(Read[Index].A, Written[Index].A, Case.Tolerance) << Case.Format << " " << Index;
        }
        EXPECT_FALSE(Target->WriteLinearColorPixels(std::vector<FLinearColor>(5))); // wrong count: kept
        Target->ReleaseResource();
        EXPECT_FALSE(Target->ReadLinearColorPixels(Read));
    }
    // 8-bit texels come back as bytes: B, G, R, A in memory.
    UTextureRenderTarget2D* Bytes = MakeTarget(1, 1, PF_B8G8R8A8);
    ASSERT_TRUE(Bytes->WriteLinearColorPixels({FLinearColor(1.0f, 0.0f, 0.2f, 1.0f)}));
    EXPECT_EQ(Bytes->GetMips()[0].Bytes, (std::vector<uint8_t>{51, 0, 255, 255}));
}

TEST_F(CaptureTest, A2DCaptureRendersItsSourceFromItsPoseIntoItsTarget)
{
    ASceneCapture2D* Actor = World->SpawnActor<ASceneCapture2D>(FVector(100, 200, 300), FRotator(0, 90, 0));
    AActor* Hidden = World->SpawnActor<AActor>();
    USceneCaptureComponent2D* Capture = Actor->GetCaptureComponent2D();
    Capture->TextureTarget = MakeTarget(8, 4, PF_A32B32G32R32F);
    Capture->CaptureSource = ESceneCaptureSource::SCS_SceneDepth;
    Capture->HideActorComponents(Hidden);
    Capture->MaxViewDistanceOverride = 500.0f;
    Capture->bOverride_CustomNearClippingPlane = true;
    Capture->CustomNearClippingPlane = 2.5f;
    Capture->ShowFlagSettings = {{"Landscape", false}, {"StaticMeshes", true}};
    ASSERT_TRUE(Capture->CaptureScene());

    ASSERT_EQ(Renderer.Views.size(), 1u);
    const FSceneRenderView& View = Renderer.Views[0];
    EXPECT_EQ(Renderer.Passes[0], ESceneRenderPass::SceneDepth);
    EXPECT_EQ(View.World, World);
    EXPECT_TRUE(View.Location.Equals(FVector(100, 200, 300)));
    EXPECT_TRUE(View.Rotation.RotateVector(FVector(1, 0, 0)).Equals(FVector(0, 1, 0), 1e-9));
    EXPECT_EQ(View.Width, 8);
    EXPECT_EQ(View.Height, 4);
    EXPECT_EQ(View.NearClippingPlane, 2.5f);
    EXPECT_EQ(View.ProjectionMatrix.M[3][2], 2.5);
    EXPECT_NEAR(View.ProjectionMatrix.M[1][1], 2.0, 1e-6); // 8 x 4 at 90 degrees
    EXPECT_EQ(View.MaxViewDistance, 500.0f);
    EXPECT_EQ(View.HiddenActors, std::vector<const AActor*>{Hidden});
    EXPECT_EQ(View.DisabledShowFlags, std::vector<std::string>{"Landscape"});
    EXPECT_FALSE(View.bUseShowOnlyList);

    std::vector<FLinearColor> Read;
    ASSERT_TRUE(Capture->TextureTarget->ReadLinearColorPixels(Read));
    EXPECT_EQ(Read[1 * 8 + 3], FLinearColor(0.75f, 0.25f, 1.0f / 8, 0.25f));

    // The custom projection is used as it stands.
    Capture->bUseCustomProjectionMatrix = true;
    Capture->CustomProjectionMatrix.M[2][0] = 0.25;
    ASSERT_TRUE(Capture->CaptureScene());
    EXPECT_EQ(Renderer.Views.back().ProjectionMatrix, Capture->CustomProjectionMatrix);

    // Without a target or a renderer the capture refuses.
    FSceneRendererRegistry::Unregister(&Renderer);
    EXPECT_FALSE(Capture->CaptureScene());
    Capture->TextureTarget = nullptr;
    EXPECT_FALSE(Capture->CaptureScene());
}

TEST_F(CaptureTest, ACubeCaptureRendersSixSquareFacesAlongItsOwnAxes)
{
    ASceneCaptureCube* Actor = World->SpawnActor<ASceneCaptureCube>(FVector::ZeroVector, FRotator(0, 90, 0));
    USceneCaptureComponentCube* Capture = Actor->GetCaptureComponentCube();
    UTextureRenderTargetCube* Target = NewObject<UTextureRenderTargetCube>(nullptr, NAME_None, RF_Transient);
    Target->Init(4, PF_B8G8R8A8);
    Target->UpdateResourceImmediate(true);
    Capture->TextureTarget = Target;
    Capture->bCaptureRotation = true;
    ASSERT_TRUE(Capture->CaptureScene());
    ASSERT_EQ(Renderer.Views.size(), 6u);
    // The frame is yawed 90 degrees: +X looks along world +Y, +Y along world -X, +Z up with the frame's back
    // (world -Y) at the top of the image.
    const FVector Forward[6] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int Face = 0; Face < 6; ++Face)
    {
        const FSceneRenderView& View = Renderer.Views[static_cast<size_t>(Face)];
        EXPECT_TRUE(View.Rotation.RotateVector(FVector(1, 0, 0)).Equals(Forward[Face], 1e-9)) << Face;
        EXPECT_EQ(View.Width, 4);
        EXPECT_EQ(View.Height, 4);
        EXPECT_NEAR(View.ProjectionMatrix.M[0][0], 1.0, 1e-12);
        EXPECT_NEAR(View.ProjectionMatrix.M[1][1], 1.0, 1e-12);
        EXPECT_EQ(Target->GetFaces()[static_cast<size_t>(Face)].Bytes.size(), 4u * 4u * 4u);
    }
    EXPECT_TRUE(Renderer.Views[4].Rotation.RotateVector(FVector(0, 0, 1)).Equals(FVector(0, -1, 0), 1e-9));
}

TEST(SRGBEncodeTest, TheTableFollowsTheExactCurve)
{
    double Worst = 0.0;
    for (int Step = 0; Step <= 1000000; ++Step)
    {
        const float V = static_cast<float>(Step / 1000000.0);
        const double Exact = V <= 0.0031308f ? V * 12.92 : 1.055 * std::pow(double(V), 1.0 / 2.4) - 0.055;
        Worst = std::max(Worst, std::abs(SRGBEncode::LinearToSRGB(V) - Exact));
    }
    EXPECT_LT(Worst, 2e-7);
    EXPECT_EQ(SRGBEncode::LinearToSRGB(-1.0f), 0.0f);
    EXPECT_EQ(SRGBEncode::LinearToSRGB(NAN), 0.0f);
    EXPECT_NEAR(SRGBEncode::LinearToSRGB(7.0f), 1.0f, 1e-7);
}
