// A rendered capture checked against the calibration the bridge reports: after matching the capture to
// intrinsics with an off-centre principal point, a small cube lands on the pixel the reported pose and
// intrinsics predict, and the depth pass holds its distance along the view axis.

#include "TarvixBridge.h"

#include "RenderFixture.h"

#include "core/GameThread.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/TextureRenderTarget.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
class CaptureRenderTest : public RenderTest
{
  protected:
    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        RenderTest::SetUp();
    }
};

// Where the reported model puts an engine-frame point: (u, v, depth) with the bridge's r_w2c (rows in the
// frame with Y negated) and location.
std::array<double, 3> Project(const nlohmann::json& Calibration, const FVector& Point)
{
    const double P[3] = {Point.X - Calibration["location_cm"][0].get<double>(),
                         -(Point.Y - Calibration["location_cm"][1].get<double>()),
                         Point.Z - Calibration["location_cm"][2].get<double>()};
    double C[3];
    for (int Row = 0; Row < 3; ++Row)
    {
        C[Row] = 0;
        for (int Col = 0; Col < 3; ++Col)
            C[Row] += Calibration["r_w2c"][Row][Col].get<double>() * P[Col];
    }
    return {Calibration["fx"].get<double>() * C[0] / C[2] + Calibration["cx"].get<double>(),
            Calibration["fy"].get<double>() * C[1] / C[2] + Calibration["cy"].get<double>(), C[2]};
}
} // namespace

TEST_F(CaptureRenderTest, APointLandsWhereTheReportedCalibrationSaysEvenOffCentre)
{
    const FRotator Turn(-10, 25, 0);
    ASceneCapture2D* Actor = World->SpawnActor<ASceneCapture2D>(FVector(-200, 50, 120), Turn);
    USceneCaptureComponent2D* Capture = Actor->GetCaptureComponent2D();
    Capture->TextureTarget = NewObject<UTextureRenderTarget2D>(nullptr, NAME_None, RF_Transient);
    Capture->TextureTarget->InitCustomFormat(320, 240, PF_A32B32G32R32F, true);
    const nlohmann::json Calibration = nlohmann::json::parse(
        UTarvixBridge::ConfigureSceneCaptureProjection(Capture, 260.0, 255.0, 101.5, 151.25));
    ASSERT_FALSE(Calibration.contains("error")) << Calibration.dump();

    // Points off the optical axis, in front of the capture: each renders where the model projects it.
    const FVector Forward = Turn.Quaternion().RotateVector(FVector(1, 0, 0));
    const FVector Right = Turn.Quaternion().RotateVector(FVector(0, 1, 0));
    const FVector Up = Turn.Quaternion().RotateVector(FVector(0, 0, 1));
    const FVector Centres[] = {FVector(-200, 50, 120) + Forward * 400 + Right * 60 + Up * 40,
                               FVector(-200, 50, 120) + Forward * 300 - Right * 90 - Up * 25};
    for (const FVector& Centre : Centres)
    {
        AStaticMeshActor* Marker = Place(Cube(), FTransform(Turn, Centre, FVector(4, 4, 4)));
        FSceneRenderView View;
        std::string Error;
        ASSERT_TRUE(Capture->BuildRenderView(View, Error)) << Error;
        const FSceneRenderImage Ids = Render(View, ESceneRenderPass::ObjectId);
        double SumU = 0, SumV = 0, Count = 0;
        for (int32_t Y = 0; Y < Ids.Height; ++Y)
            for (int32_t X = 0; X < Ids.Width; ++X)
                if (Ids.Ids[static_cast<size_t>(Y) * Ids.Width + X] != 0)
                {
                    SumU += X + 0.5; // a pixel's ray passes through its centre
                    SumV += Y + 0.5;
                    ++Count;
                }
        ASSERT_GT(Count, 4);
        const auto [U, V, Depth] = Project(Calibration, Centre);
        EXPECT_NEAR(SumU / Count, U, 0.35) << "u of " << Centre.ToString();
        EXPECT_NEAR(SumV / Count, V, 0.35) << "v of " << Centre.ToString();

        // The cube faces the capture: its near face is 2 cm nearer than its centre along the view axis.
        const FSceneRenderImage Depths = Render(View, ESceneRenderPass::SceneDepth);
        const size_t Pixel = static_cast<size_t>(V) * Depths.Width + static_cast<size_t>(U);
        EXPECT_NEAR(Depths.Pixels[Pixel].R, Depth - 2.0, 0.05);
        World->DestroyActor(Marker);
    }
}
