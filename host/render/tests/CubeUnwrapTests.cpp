#include "RenderFixture.h"
#include "world/CubemapUnwrapUtils.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponentCube.h"
#include "world/TextureRenderTarget.h"

#include <cstring>

namespace
{
class CubeUnwrapTest : public RenderTest
{
  protected:
    // A closed room 1000 cm wide around the origin: one colour per wall, and ceiling and floor each split
    // into a half towards +X and a half towards -X, so that a turned or mirrored face shows.
    void BuildRoom()
    {
        UStaticMesh* Panel = Square();
        const double H = 500.0, S = 1000.0;
        struct FWall
        {
            FVector Location;
            FRotator Rotation;
            FVector Scale;
            FLinearColor Color;
        };
        const FWall Walls[] = {
            {{H, 0, 0}, {90, 0, 0}, {S, S, 1}, PlusX},
            {{-H, 0, 0}, {90, 0, 0}, {S, S, 1}, MinusX},
            {{0, H, 0}, {0, 0, 90}, {S, S, 1}, PlusY},
            {{0, -H, 0}, {0, 0, 90}, {S, S, 1}, MinusY},
            {{H / 2, 0, H}, {0, 0, 0}, {S / 2, S, 1}, UpFront},
            {{-H / 2, 0, H}, {0, 0, 0}, {S / 2, S, 1}, UpBack},
            {{H / 2, 0, -H}, {0, 0, 0}, {S / 2, S, 1}, DownFront},
            {{-H / 2, 0, -H}, {0, 0, 0}, {S / 2, S, 1}, DownBack},
        };
        for (const FWall& Wall : Walls)
        {
            Place(Panel, FTransform(Wall.Rotation, Wall.Location, Wall.Scale), Paint(Wall.Color));
        }
    }

    std::vector<FLinearColor> CaptureAndUnwrap(const FRotator& Frame, bool bCaptureRotation, int32_t FaceSize)
    {
        ASceneCaptureCube* Actor = World->SpawnActor<ASceneCaptureCube>(FVector::ZeroVector, Frame);
        USceneCaptureComponentCube* Capture = Actor->GetCaptureComponentCube();
        UTextureRenderTargetCube* Target = NewObject<UTextureRenderTargetCube>();
        Target->Init(static_cast<uint32_t>(FaceSize), PF_A32B32G32R32F);
        Capture->TextureTarget = Target;
        Capture->bCaptureRotation = bCaptureRotation;
        Capture->CaptureSource = ESceneCaptureSource::SCS_BaseColor;
        EXPECT_TRUE(Capture->CaptureScene());
        std::vector<uint8_t> Bits;
        FIntPoint Size;
        EPixelFormat Format = PF_Unknown;
        EXPECT_TRUE(CubemapHelpers::GenerateLongLatUnwrap(Target, Bits, Size, Format));
        EXPECT_EQ(Size, FIntPoint(2 * FaceSize, FaceSize));
        EXPECT_EQ(Format, PF_A32B32G32R32F);
        std::vector<FLinearColor> Pixels(Bits.size() / sizeof(FLinearColor));
        std::memcpy(Pixels.data(), Bits.data(), Bits.size());
        return Pixels;
    }

    const FLinearColor PlusX{1, 0, 0}, MinusX{0, 1, 0}, PlusY{0, 0, 1}, MinusY{1, 1, 0};
    const FLinearColor UpFront{0, 1, 1}, UpBack{1, 0, 1}, DownFront{0.5f, 0.5f, 0.5f}, DownBack{1, 1, 1};
};
} // namespace

TEST_F(CubeUnwrapTest, EachWallAppearsWhereTheLongLatMappingPutsIt)
{
    BuildRoom();
    constexpr int32_t S = 32, W = 2 * S;
    struct FProbe
    {
        int32_t X, Y;
        const char* Where;
    };
    // Looking along the world's axes; then from a frame yawed 90 degrees, whose forward is world +Y.
    struct FCase
    {
        FRotator Frame;
        bool bCaptureRotation;
        FLinearColor Forward, Right, Back, Left, UpAhead, UpBehind, DownAhead, DownBehind;
    };
    const FCase Cases[] = {
        {FRotator(0, 90, 0), false, PlusX, PlusY, MinusX, MinusY, UpFront, UpBack, DownFront, DownBack},
        {FRotator(0, 90, 0), true, PlusY, MinusX, MinusY, PlusX, UpFront, UpBack, DownFront, DownBack},
    };
    for (const FCase& Case : Cases)
    {
        const std::vector<FLinearColor> Pixels = CaptureAndUnwrap(Case.Frame, Case.bCaptureRotation, S);
        ASSERT_EQ(Pixels.size(), static_cast<size_t>(W * S));
        const auto At = [&](int32_t X, int32_t Y) { return Pixels[static_cast<size_t>(Y * W + X)]; };
        EXPECT_EQ(At(W / 2, S / 2), Case.Forward) << "centre";
        EXPECT_EQ(At(W * 3 / 4, S / 2), Case.Right) << "three quarters";
        EXPECT_EQ(At(0, S / 2), Case.Back) << "left edge";
        EXPECT_EQ(At(W - 1, S / 2), Case.Back) << "right edge";
        EXPECT_EQ(At(W / 4, S / 2), Case.Left) << "one quarter";
        if (!Case.bCaptureRotation)
        {
            // The ceiling and floor halves: ahead of the frame near the centre column, behind near the edges.
            EXPECT_EQ(At(W / 2, 1), Case.UpAhead) << "top, ahead";
            EXPECT_EQ(At(2, 1), Case.UpBehind) << "top, behind";
            EXPECT_EQ(At(W / 2, S - 2), Case.DownAhead) << "bottom, ahead";
            EXPECT_EQ(At(W - 3, S - 2), Case.DownBehind) << "bottom, behind";
        }
        else
        {
            // Turned with the frame: ahead is world +Y, where the ceiling halves meet; to the left (-X) the
            // back half shows near the top, to the right (world -X... the frame's +Y) the back half too.
            EXPECT_EQ(At(W / 4, 1), UpFront) << "top, towards world +X";
            EXPECT_EQ(At(W * 3 / 4, 1), UpBack) << "top, towards world -X";
            EXPECT_EQ(At(W / 4, S - 2), DownFront) << "bottom, towards world +X";
            EXPECT_EQ(At(W * 3 / 4, S - 2), DownBack) << "bottom, towards world -X";
        }
    }
}

TEST_F(CubeUnwrapTest, KeepsEightBitTexelsAndRefusesMissingOnes)
{
    BuildRoom();
    ASceneCaptureCube* Actor = World->SpawnActor<ASceneCaptureCube>(FVector::ZeroVector);
    UTextureRenderTargetCube* Target = NewObject<UTextureRenderTargetCube>();
    Target->Init(8, PF_B8G8R8A8);
    std::vector<uint8_t> Bits;
    FIntPoint Size;
    EPixelFormat Format = PF_Unknown;
    std::string Error;
    EXPECT_FALSE(CubemapHelpers::GenerateLongLatUnwrap(Target, Bits, Size, Format, Error)); // no texels yet
    EXPECT_NE(Error.find("no texels"), std::string::npos) << Error;
    EXPECT_FALSE(CubemapHelpers::GenerateLongLatUnwrap(nullptr, Bits, Size, Format, Error));
    EXPECT_TRUE(Bits.empty());

    Actor->GetCaptureComponentCube()->TextureTarget = Target;
    Actor->GetCaptureComponentCube()->CaptureSource = ESceneCaptureSource::SCS_BaseColor;
    ASSERT_TRUE(Actor->GetCaptureComponentCube()->CaptureScene());
    ASSERT_TRUE(CubemapHelpers::GenerateLongLatUnwrap(Target, Bits, Size, Format, Error)) << Error;
    EXPECT_EQ(Format, PF_B8G8R8A8);
    ASSERT_EQ(Bits.size(), 16u * 8u * 4u);
    const uint8_t* Centre = Bits.data() + (4 * 16 + 8) * 4; // +X: red, B G R A in memory
    EXPECT_EQ((std::vector<uint8_t>(Centre, Centre + 4)), (std::vector<uint8_t>{0, 0, 255, 255}));
}
