// Level viewports: the projection of world points against the renderer's own pixel rays, the canvas's hit
// testing, the visualizer registry, clicks reaching visualizers, and the camera scripts place.

#include "editor/ComponentVisualizer.h"
#include "editor/Editor.h"
#include "editor/EditorSubsystems.h"
#include "editor/LevelEditorViewport.h"
#include "object/Class.h"
#include "object/GarbageCollection.h"
#include "render/ViewRays.h"
#include "world/Actor.h"
#include "world/PrimitiveComponent.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace
{
// A visualizer that draws one foreground button per component and records the clicks it is given.
class FButtonVisualizer : public FComponentVisualizer
{
  public:
    void DrawVisualizationHUD(const UActorComponent* Component, const FViewport*, const FSceneView* View,
                              FCanvas* Canvas) override
    {
        ++Draws;
        FVector2D Pixel;
        if (!View->WorldToPixel(static_cast<const USceneComponent*>(Component)->GetComponentLocation(),
                                Pixel))
            return;
        Canvas->SetHitProxy(std::make_shared<HComponentVisProxy>(Component, HPP_Foreground));
        Canvas->DrawItem(FCanvasTileItem(Pixel - FVector2D(10, 10), FVector2D(20, 20), FLinearColor::White));
        Canvas->SetHitProxy(nullptr);
    }
    bool VisProxyHandleClick(FEditorViewportClient*, HComponentVisProxy* Proxy,
                             const FViewportClick& Click) override
    {
        Clicked.push_back(Proxy->Component.Get());
        return Click.GetKey() == EKeys::LeftMouseButton;
    }
    int Draws = 0;
    std::vector<const UActorComponent*> Clicked;
};

struct FViewportTest : testing::Test
{
    void SetUp() override
    {
        CreateEditorEngine();
        std::string Error;
        World = UWorld::CreateWorld(EWorldType::Editor, "Viewports", &Error);
        ASSERT_TRUE(World) << Error;
        GEditor->SetEditorWorld(World);
        Client = GEditor->GetActiveLevelViewportClient();
    }
    void TearDown() override
    {
        DestroyEditorEngine();
        CollectGarbage();
    }
    USceneComponent* AddMarker(const FVector& Location)
    {
        AActor* Actor = World->SpawnActor(AActor::StaticClass());
        USceneComponent* Root = NewObject<USceneComponent>(Actor, "Root");
        Actor->AddInstanceComponent(Root);
        Actor->SetRootComponent(Root);
        Root->SetWorldLocation(Location);
        return Root;
    }
    UWorld* World = nullptr;
    FLevelEditorViewportClient* Client = nullptr;
};
} // namespace

TEST_F(FViewportTest, WorldToPixelLandsOnThePixelTheRendererTracesThere)
{
    struct FCase
    {
        FIntPoint Size;
        float FOV;
        FVector Location;
        FRotator Rotation;
    };
    const FCase Cases[] = {
        {{1920, 1080}, 90.0f, FVector(0, 0, 0), FRotator(0, 0, 0)},
        {{640, 480}, 60.0f, FVector(100, -300, 250), FRotator(-30, 45, 10)},
        {{300, 900}, 120.0f, FVector(-5, 7, 0), FRotator(80, -170, 0)},
    };
    for (const FCase& Case : Cases)
    {
        Client->GetViewport()->SetSizeXY(Case.Size);
        Client->ViewFOV = Case.FOV;
        Client->SetViewLocation(Case.Location);
        Client->SetViewRotation(Case.Rotation);
        const FSceneView View = Client->CalcSceneView();

        FSceneRenderView RenderView;
        RenderView.Location = View.ViewLocation;
        RenderView.Rotation = View.ViewRotation;
        RenderView.ProjectionMatrix = View.ProjectionMatrix;
        RenderView.Width = Case.Size.X;
        RenderView.Height = Case.Size.Y;
        FViewRays Rays;
        std::string Error;
        ASSERT_TRUE(Rays.Init(RenderView, Error)) << Error;
        for (const FIntPoint Pixel :
             {FIntPoint(0, 0), FIntPoint(Case.Size.X - 1, 7), FIntPoint(123, Case.Size.Y - 1),
              FIntPoint(Case.Size.X / 2, Case.Size.Y / 2)})
        {
            FVector Origin, Direction;
            double TNear = 0, TFar = 0;
            Rays.WorldRay(Pixel.X, Pixel.Y, Origin, Direction, TNear, TFar);
            FVector2D Projected;
            ASSERT_TRUE(View.WorldToPixel(Origin + Direction * 750.0, Projected));
            EXPECT_NEAR(Projected.X, Pixel.X + 0.5, 1e-6);
            EXPECT_NEAR(Projected.Y, Pixel.Y + 0.5, 1e-6);
        }
        FVector2D Behind;
        EXPECT_FALSE(
            View.WorldToPixel(Case.Location - Case.Rotation.Quaternion().GetAxisX() * 100.0, Behind));
    }
}

TEST(Canvas, TopmostProxyByPriorityThenDrawingOrder)
{
    FCanvas Canvas(2.0f);
    auto World = std::make_shared<HHitProxy>(HPP_World);
    auto First = std::make_shared<HHitProxy>(HPP_Foreground);
    auto Second = std::make_shared<HHitProxy>(HPP_Foreground);
    Canvas.SetHitProxy(First);
    Canvas.DrawItem(FCanvasTileItem(FVector2D(0, 0), FVector2D(10, 10), FLinearColor::White));
    Canvas.SetHitProxy(World); // drawn later but of a lower priority
    Canvas.DrawItem(FCanvasTileItem(FVector2D(0, 0), FVector2D(20, 20), FLinearColor::White));
    Canvas.SetHitProxy(Second);
    Canvas.DrawItem(FCanvasTileItem(FVector2D(5, 5), FVector2D(10, 10), FLinearColor::White));
    Canvas.SetHitProxy(nullptr);
    Canvas.DrawItem(FCanvasTileItem(FVector2D(0, 0), FVector2D(100, 100), FLinearColor::White));

    // Units are two pixels: the first tile covers pixels 0 to 19.
    EXPECT_EQ(Canvas.GetHitProxyAt(FVector2D(1, 1)), First);
    EXPECT_EQ(Canvas.GetHitProxyAt(FVector2D(15, 15)), Second);
    EXPECT_EQ(Canvas.GetHitProxyAt(FVector2D(35, 5)), World);
    EXPECT_EQ(Canvas.GetHitProxyAt(FVector2D(100, 100)), nullptr); // only an item without a proxy
    EXPECT_EQ(Canvas.GetHitProxyAt(FVector2D(-1, 0)), nullptr);
}

TEST_F(FViewportTest, VisualizersDrawEachComponentOfTheirClassAndTakeTheirClicks)
{
    auto Visualizer = std::make_shared<FButtonVisualizer>();
    GUnrealEd->RegisterComponentVisualizer("SceneComponent", Visualizer);
    const USceneComponent* Near = AddMarker(FVector(500, 0, 0));
    const USceneComponent* Off = AddMarker(FVector(500, 400, 0));
    Client->SetViewLocation(FVector::ZeroVector);

    // Both markers are drawn for; the one at the centre gets the click.
    EXPECT_TRUE(Client->ReceiveClick(FViewportClick(EKeys::LeftMouseButton, FIntPoint(960, 540))));
    EXPECT_EQ(Visualizer->Draws, 2);
    EXPECT_EQ(Visualizer->Clicked, std::vector<const UActorComponent*>{Near});
    EXPECT_FALSE(Client->ReceiveClick(FViewportClick(EKeys::RightMouseButton, FIntPoint(960, 540))));
    EXPECT_EQ(Visualizer->Draws, 2); // nothing invalidated the frame: no redraw
    EXPECT_FALSE(Client->ReceiveClick(FViewportClick(EKeys::LeftMouseButton, FIntPoint(10, 10))));
    EXPECT_EQ(Visualizer->Clicked.size(), 2u);
    (void)Off;

    // The editor's frame redraws an invalidated viewport once, and leaves a drawn one alone.
    Client->Invalidate();
    GEditor->Tick(0.0f);
    GEditor->Tick(0.0f);
    EXPECT_EQ(Visualizer->Draws, 4); // one more frame, of both markers

    // A subclass finds its super class's visualizer; unregistering removes it for both.
    EXPECT_EQ(GUnrealEd->FindComponentVisualizer(UPrimitiveComponent::StaticClass()), Visualizer);
    GUnrealEd->UnregisterComponentVisualizer("SceneComponent");
    EXPECT_FALSE(GUnrealEd->FindComponentVisualizer(USceneComponent::StaticClass()));
    Client->Invalidate();
    EXPECT_FALSE(Client->ReceiveClick(FViewportClick(EKeys::LeftMouseButton, FIntPoint(960, 540))));
    EXPECT_EQ(Visualizer->Draws, 4); // nothing left to draw for
}

TEST_F(FViewportTest, ScriptsPlaceTheActiveViewportsCamera)
{
    UUnrealEditorSubsystem* Subsystem = NewObject<UUnrealEditorSubsystem>();
    Subsystem->SetLevelViewportCameraInfo(FVector(1, 2, 3), FRotator(-10, 20, 0));
    FVector Location;
    FRotator Rotation;
    ASSERT_TRUE(Subsystem->GetLevelViewportCameraInfo(Location, Rotation));
    EXPECT_EQ(Location, FVector(1, 2, 3));
    EXPECT_EQ(Rotation, FRotator(-10, 20, 0));
    EXPECT_EQ(Client->GetViewLocation(), FVector(1, 2, 3));
    EXPECT_TRUE(Client->NeedsRedraw());
}
