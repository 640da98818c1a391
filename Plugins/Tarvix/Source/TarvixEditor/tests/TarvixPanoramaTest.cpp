// The equirectangular panorama: its refusals, the temporary cube capture that never outlives the call, the
// near plane it captures with, and the orientation of the image (forward is the reference's right) in a room
// whose six walls have six colours.

#include "TarvixBridge.h"

#include "WorldFixture.h"

#include "core/GameThread.h"
#include "core/Math/Rotator.h"
#include "world/Actor.h"
#include "world/EngineGlobals.h"
#include "world/SceneCapture.h"
#include "world/SceneCaptureComponent2D.h"
#include "world/SceneRenderer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace
{
// The six walls of a room around the view, by the world axis a ray meets first.
FLinearColor WallColor(const FVector& Direction)
{
    const double AX = std::abs(Direction.X), AY = std::abs(Direction.Y), AZ = std::abs(Direction.Z);
    if (AX >= AY && AX >= AZ)
        return Direction.X > 0 ? FLinearColor(1, 0, 0, 0.2f) : FLinearColor(0, 1, 1, 0.2f); // +X red, -X cyan
    if (AY >= AZ)
        return Direction.Y > 0 ? FLinearColor(0, 1, 0, 0.2f)
                               : FLinearColor(1, 0, 1, 0.2f); // +Y green, -Y magenta
    return Direction.Z > 0 ? FLinearColor(0, 0, 1, 0.2f) : FLinearColor(1, 1, 0, 0.2f); // +Z blue, -Z yellow
}

// Paints each pixel with the wall its ray meets (from the view's rotation and square 90-degree projection),
// with an alpha the panorama must not keep; remembers the views' near planes.
class FRoomRenderer : public ISceneRenderer
{
  public:
    bool Render(const FSceneRenderView& View, ESceneRenderPass, FSceneRenderImage& Out, std::string&) override
    {
        NearPlanes.push_back(View.NearClippingPlane);
        Out.Width = View.Width;
        Out.Height = View.Height;
        Out.Pixels.resize(static_cast<size_t>(View.Width) * View.Height);
        for (int32_t Y = 0; Y < View.Height; ++Y)
        {
            for (int32_t X = 0; X < View.Width; ++X)
            {
                const double U = 2.0 * (X + 0.5) / View.Width - 1.0;
                const double V = 1.0 - 2.0 * (Y + 0.5) / View.Height;
                // Forward, right, up in the view, through the pixel's centre.
                const FVector Local(1.0, U / View.ProjectionMatrix.M[0][0],
                                    V / View.ProjectionMatrix.M[1][1]);
                Out.Pixels[static_cast<size_t>(Y) * View.Width + X] =
                    WallColor(View.Rotation.RotateVector(Local));
            }
        }
        return true;
    }
    std::vector<float> NearPlanes;
};

struct FImage
{
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;
    const uint8_t* At(int X, int Y) const { return Rgba.data() + (static_cast<size_t>(Y) * Width + X) * 4; }
};

FImage ReadPng(const std::string& Path)
{
    FImage Image;
    png_image Reader{};
    Reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&Reader, Path.c_str()))
    {
        Reader.format = PNG_FORMAT_RGBA;
        Image.Width = static_cast<int>(Reader.width);
        Image.Height = static_cast<int>(Reader.height);
        Image.Rgba.resize(PNG_IMAGE_SIZE(Reader));
        png_image_finish_read(&Reader, nullptr, Image.Rgba.data(), 0, nullptr);
    }
    return Image;
}

class PanoramaTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        WorldTest::SetUp();
        Previous = FSceneRendererRegistry::Get();
        FSceneRendererRegistry::Register(&Renderer);
        Folder = std::filesystem::temp_directory_path() / ("tarvix-panorama-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Folder);
    }
    void TearDown() override
    {
        FSceneRendererRegistry::Unregister(&Renderer);
        if (Previous)
        {
            FSceneRendererRegistry::Register(Previous); // the render room's, when it is linked
        }
        std::filesystem::remove_all(Folder);
        WorldTest::TearDown();
    }
    USceneCaptureComponent2D* Reference(const FRotator& Rotation)
    {
        return World->SpawnActor<ASceneCapture2D>(FVector(10, 20, 30), Rotation)->GetCaptureComponent2D();
    }
    size_t ActorCount() const { return World->GetActors().size(); }
    bool HasPanoramaActor() const
    {
        for (const AActor* Actor : World->GetActors())
            if (IsValid(Actor) && Actor->GetActorLabel() == "__Tarvix_PanoramaCapture")
                return true;
        return false;
    }

    FRoomRenderer Renderer;
    ISceneRenderer* Previous = nullptr;
    std::filesystem::path Folder;
};
} // namespace

TEST_F(PanoramaTest, RefusedArgumentsCreateNothing)
{
    USceneCaptureComponent2D* Capture = Reference(FRotator::ZeroRotator);
    USceneCaptureComponent2D* Loose = NewObject<USceneCaptureComponent2D>(nullptr, NAME_None, RF_Transient);
    const size_t Before = ActorCount();
    struct FCase
    {
        USceneCaptureComponent2D* Reference;
        int32_t Width;
        std::string Name;
    };
    const FCase Cases[] = {
        {nullptr, 256, "a.png"},  {Capture, 127, "a.png"},     {Capture, 16385, "a.png"},
        {Capture, 2049, "a.png"}, {Capture, 256, "a.png.jpg"}, {Capture, 256, "a.jpg"},
        {Loose, 256, "a.png"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_FALSE(
            UTarvixBridge::CaptureEquirectangular(Case.Reference, Case.Width, (Folder / Case.Name).string()))
            << Case.Width << " " << Case.Name;
    }
    EXPECT_EQ(ActorCount(), Before);
    EXPECT_TRUE(Renderer.NearPlanes.empty());
    EXPECT_FALSE(std::filesystem::exists(Folder));
}

TEST_F(PanoramaTest, APanoramaLooksForwardAlongTheReferencesRightAndIsOpaque)
{
    // The reference is yawed 90 degrees: its right axis is world -X (cyan), its forward world +Y (green).
    USceneCaptureComponent2D* Capture = Reference(FRotator(0, 90, 0));
    Capture->CustomNearClippingPlane = 0.0f;
    const float NearBefore = GNearClippingPlane;
    const std::string Path = (Folder / "nested" / "Room.PNG").string(); // a missing folder; capitals accepted
    ASSERT_TRUE(UTarvixBridge::CaptureEquirectangular(Capture, 256, Path));
    EXPECT_EQ(GNearClippingPlane, NearBefore);
    EXPECT_FALSE(HasPanoramaActor());
    ASSERT_EQ(Renderer.NearPlanes.size(), 6u);
    EXPECT_EQ(Renderer.NearPlanes[0], 0.00001f); // the reference's custom near plane of 0, floored

    const FImage Image = ReadPng(Path);
    ASSERT_EQ(Image.Width, 256);
    ASSERT_EQ(Image.Height, 128);
    for (size_t Index = 3; Index < Image.Rgba.size(); Index += 4)
    {
        ASSERT_EQ(Image.Rgba[Index], 255) << "alpha at texel " << Index / 4;
    }
    struct FProbe
    {
        int X, Y;
        uint8_t R, G, B;
        const char* What;
    };
    const FProbe Probes[] = {
        {128, 64, 0, 255, 255, "the centre: the reference's right (world -X, cyan)"},
        {192, 64, 255, 0, 255, "a quarter turn right of it: the cube's right, world -Y (magenta)"},
        {64, 64, 0, 255, 0, "a quarter turn left: the reference's forward, world +Y (green)"},
        {2, 64, 255, 0, 0, "behind: world +X (red)"},
        {128, 2, 0, 0, 255, "the top: up (blue)"},
        {128, 125, 255, 255, 0, "the bottom: down (yellow)"},
    };
    for (const FProbe& Probe : Probes)
    {
        const uint8_t* Texel = Image.At(Probe.X, Probe.Y);
        EXPECT_EQ(Texel[0], Probe.R) << Probe.What;
        EXPECT_EQ(Texel[1], Probe.G) << Probe.What;
        EXPECT_EQ(Texel[2], Probe.B) << Probe.What;
    }
}

TEST_F(PanoramaTest, AFailedWriteCleansUpAndRestoresTheNearPlane)
{
    USceneCaptureComponent2D* Capture = Reference(FRotator::ZeroRotator);
    Capture->CustomNearClippingPlane = 12.0f;
    const float NearBefore = GNearClippingPlane;
    std::filesystem::create_directories(Folder);
    const std::filesystem::path Blocker = Folder / "file";
    std::FILE* File = std::fopen(Blocker.c_str(), "w");
    ASSERT_NE(File, nullptr);
    std::fclose(File);
    // A file stands where the folder would be: the write fails.
    EXPECT_FALSE(UTarvixBridge::CaptureEquirectangular(Capture, 128, (Blocker / "pano.png").string()));
    EXPECT_EQ(GNearClippingPlane, NearBefore);
    EXPECT_FALSE(HasPanoramaActor());
    ASSERT_EQ(Renderer.NearPlanes.size(), 6u);
    EXPECT_EQ(Renderer.NearPlanes[0], 12.0f / std::sqrt(3.0f));
}
