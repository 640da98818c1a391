// Viewport pictures: outline geometry, and PNG pictures that show the outlines and the HUD where the
// viewport's projection and canvas put them (read back from the file).

#include "viewportpicture/ViewportPicture.h"
#include "core/ModuleManager.h"
#include "editor/ComponentVisualizer.h"
#include "editor/ConsoleManager.h"
#include "editor/Editor.h"
#include "editor/LevelEditorViewport.h"
#include "object/GarbageCollection.h"
#include "render/RendererModule.h"
#include "viewportpicture/OutlineGeometry.h"
#include "viewportpicture/ViewportPictureModule.h"
#include "world/Actor.h"
#include "world/ArrowComponent.h"
#include "world/BoxComponent.h"
#include "world/World.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// Draws one translucent tile over the viewport's top-left corner.
class FTileVisualizer : public FComponentVisualizer
{
  public:
    void DrawVisualizationHUD(const UActorComponent*, const FViewport*, const FSceneView*,
                              FCanvas* Canvas) override
    {
        FCanvasTileItem Tile(FVector2D(10, 10), FVector2D(30, 20), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
        Tile.BlendMode = SE_BLEND_Translucent;
        Canvas->DrawItem(Tile);
    }
};

struct FPixel
{
    int R, G, B;
};

struct FViewportPictureTest : testing::Test
{
    void SetUp() override
    {
        RegisterRendererModule();
        RegisterViewportPictureModule();
        FModuleManager::Get().LoadModule("Renderer");
        FModuleManager::Get().LoadModule("ViewportPicture");
        CreateEditorEngine();
        std::string Error;
        World = UWorld::CreateWorld(EWorldType::Editor, "Pictures", &Error);
        ASSERT_TRUE(World) << Error;
        GEditor->SetEditorWorld(World);
        Client = GEditor->GetActiveLevelViewportClient();
        Client->GetViewport()->SetSizeXY(FIntPoint(320, 200));
        Client->SetViewLocation(FVector(-300, 0, 0));
        Folder = fs::temp_directory_path() / ("tarvix_pictures_" + std::to_string(::getpid()));
    }
    void TearDown() override
    {
        DestroyEditorEngine();
        CollectGarbage();
        FModuleManager::Get().ShutdownAll();
        fs::remove_all(Folder);
    }
    AActor* AddActor()
    {
        AActor* Actor = World->SpawnActor(AActor::StaticClass());
        USceneComponent* Root = NewObject<USceneComponent>(Actor, "Root");
        Actor->AddInstanceComponent(Root);
        Actor->SetRootComponent(Root);
        return Actor;
    }
    template <class T> T* AddComponent(AActor* Actor, const char* Name)
    {
        T* Component = NewObject<T>(Actor, Name);
        Actor->AddInstanceComponent(Component);
        Component->AttachToComponent(Actor->GetRootComponent(),
                                     FAttachmentTransformRules::KeepRelativeTransform);
        return Component;
    }
    // The picture's pixel, read back from the PNG.
    FPixel ReadPixel(const fs::path& File, int X, int Y)
    {
        cairo_surface_t* Surface = cairo_image_surface_create_from_png(File.c_str());
        EXPECT_EQ(cairo_surface_status(Surface), CAIRO_STATUS_SUCCESS);
        const uint32_t Value = *reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(Surface) + Y * cairo_image_surface_get_stride(Surface) + X * 4);
        cairo_surface_destroy(Surface);
        return {int(Value >> 16 & 255), int(Value >> 8 & 255), int(Value & 255)};
    }

    UWorld* World = nullptr;
    FLevelEditorViewportClient* Client = nullptr;
    fs::path Folder;
};
} // namespace

TEST(OutlineGeometry, BoxArrowSphereAndPolylineSegments)
{
    const FTransform Frame(FRotator(0, 90, 0), FVector(100, 0, 0));
    const auto Box = OutlineGeometry::Box(Frame, FVector(10, 20, 30));
    ASSERT_EQ(Box.size(), 12u);
    for (const FOutlineSegment& Edge : Box)
    {
        const double Length = (Edge.B - Edge.A).Size();
        EXPECT_TRUE(std::abs(Length - 20) < 1e-9 || std::abs(Length - 40) < 1e-9 ||
                    std::abs(Length - 60) < 1e-9);
    }
    const auto Arrow = OutlineGeometry::Arrow(Frame, 40);
    ASSERT_EQ(Arrow.size(), 5u);
    EXPECT_TRUE(Arrow[0].B.Equals(FVector(100, 40, 0), 1e-9)); // yaw 90 turns +X onto +Y
    const auto Sphere = OutlineGeometry::Sphere(FTransform::Identity, 50, 16);
    ASSERT_EQ(Sphere.size(), 48u);
    for (const FOutlineSegment& Line : Sphere)
    {
        EXPECT_NEAR(Line.A.Size(), 50, 1e-9);
    }
    EXPECT_EQ(OutlineGeometry::Polyline({FVector(0), FVector(1), FVector(2)}, true).size(), 3u);
    EXPECT_EQ(OutlineGeometry::Polyline({FVector(0), FVector(1)}, true).size(), 1u);
    EXPECT_TRUE(OutlineGeometry::Polyline({FVector(0)}, false).empty());
}

TEST_F(FViewportPictureTest, PictureShowsOutlinesAndHudWhereTheViewPutsThem)
{
    AActor* Actor = AddActor();
    UArrowComponent* Arrow = AddComponent<UArrowComponent>(Actor, "Up");
    Arrow->SetRelativeRotation(FRotator(90, 0, 0)); // up the screen from the view's centre
    Arrow->SetArrowColor(FLinearColor::Green);
    UBoxComponent* Box = AddComponent<UBoxComponent>(Actor, "Box");
    Box->SetBoxExtent(FVector(0, 100, 60), false);
    Box->ShapeColor = FColor(255, 0, 0, 255);
    Box->SetLineThickness(3.0f);
    GUnrealEd->RegisterComponentVisualizer("Actor", nullptr); // ignored: no visualizer to register
    GUnrealEd->RegisterComponentVisualizer("SceneComponent", std::make_shared<FTileVisualizer>());

    const fs::path File = Folder / "sub" / "view.png";
    std::string Error;
    ASSERT_TRUE(FViewportPicture::Save(*Client, File.string(), Error)) << Error;

    // The box's left edge: the point (0, -100, 0) at 300 cm in a 90 degree, 320-wide view.
    FVector2D Edge;
    ASSERT_TRUE(Client->CalcSceneView().WorldToPixel(FVector(0, -100, 0), Edge));
    const FPixel OnEdge = ReadPixel(File, int(Edge.X), int(Edge.Y));
    EXPECT_GT(OnEdge.R, 200);
    EXPECT_LT(OnEdge.G, 60);
    const FPixel OnArrow = ReadPixel(File, 160, 90); // 10 pixels above the centre, on the shaft
    EXPECT_GT(OnArrow.G, 200);
    EXPECT_LT(OnArrow.R, 60);
    const FPixel OnTile = ReadPixel(File, 20, 20); // the opaque-coloured tile, blended over the backdrop
    EXPECT_GT(OnTile.B, 200);
    EXPECT_LT(OnTile.R, 40);
    const FPixel Backdrop = ReadPixel(File, 300, 190);
    EXPECT_LT(Backdrop.R + Backdrop.G + Backdrop.B, 3 * 90);

    // At DPI scale 2 the tile covers twice the pixels.
    Client->SetDPIScale(2.0f);
    ASSERT_TRUE(FViewportPicture::Save(*Client, File.string(), Error)) << Error;
    EXPECT_GT(ReadPixel(File, 70, 50).B, 200);
}

TEST_F(FViewportPictureTest, CommandsRefuseWhatTheyCannotUse)
{
    IConsoleManager& Console = IConsoleManager::Get();
    const std::string Png = (Folder / "ok.png").string();
    EXPECT_FALSE(
        Console.ExecuteCommandLine("Editor.SaveViewportScreenshot " + (Folder / "view.jpg").string()));
    EXPECT_FALSE(Console.ExecuteCommandLine("Editor.SaveViewportScreenshot"));
    EXPECT_FALSE(Console.ExecuteCommandLine("Editor.SaveViewportScreenshot /proc/no/such/dir/x.png"));
    EXPECT_TRUE(Console.ExecuteCommandLine("Editor.SaveViewportScreenshot \"" + Png + "\""));
    EXPECT_TRUE(fs::exists(Png));

    EXPECT_FALSE(Console.ExecuteCommandLine("Editor.SetViewportSize 0 100"));
    EXPECT_FALSE(Console.ExecuteCommandLine("Editor.SetViewportSize 100"));
    EXPECT_TRUE(Console.ExecuteCommandLine("Editor.SetViewportSize 640 360"));
    EXPECT_EQ(Client->GetViewport()->GetSizeXY(), FIntPoint(640, 360));
    EXPECT_FALSE(Console.ExecuteCommandLine("Editor.SetViewportDPIScale nan"));
    EXPECT_FALSE(Console.ExecuteCommandLine("Editor.SetViewportDPIScale 2x"));
    EXPECT_TRUE(Console.ExecuteCommandLine("Editor.SetViewportDPIScale 1.5"));
    EXPECT_FLOAT_EQ(Client->GetDPIScale(), 1.5f);

    EXPECT_FALSE(Console.ExecuteCommandLine("Editor.ClickViewport 640 10")); // outside the viewport
    EXPECT_FALSE(Console.ExecuteCommandLine("Editor.ClickViewport 10 10 middle"));
    EXPECT_TRUE(Console.ExecuteCommandLine("Editor.ClickViewport 10 10 RIGHT"));
    EXPECT_TRUE(Console.ExecuteCommandLine("Editor.ClickViewport 639 359"));
}
