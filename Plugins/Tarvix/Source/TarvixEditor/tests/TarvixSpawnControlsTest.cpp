// The spawn machine and its viewport buttons: the layout rule, the HUD a level viewport draws for the
// selected marker, and clicks on the buttons reaching the Python layer (the embedded Python, with the
// shortcut function recording the words it receives).

#include "TarvixSpawnControls.h"
#include "TarvixSpawnLayout.h"
#include "TarvixSpawnMachine.h"
#include "TarvixTestEnvironment.h"

#include "core/GameThread.h"
#include "core/ModuleManager.h"
#include "editor/ComponentVisualizer.h"
#include "editor/Editor.h"
#include "editor/EditorModules.h"
#include "editor/LevelEditorViewport.h"
#include "object/Class.h"
#include "object/GarbageCollection.h"
#include "python/PythonScriptPlugin.h"
#include "world/ArrowComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
IPythonScriptPlugin* Python()
{
    return FModuleManager::GetModulePtr<IPythonScriptPlugin>("PythonScriptPlugin");
}

// Python runs once per process: start it for the whole program, with the shipped Python layer on sys.path.
class FPythonEnvironment : public testing::Environment
{
  public:
    void SetUp() override
    {
        FGameThread::BindCurrentThread();
        RegisterEditorModules();
        RegisterPythonScriptPluginModule();
        IPythonScriptPlugin* Plugin =
            dynamic_cast<IPythonScriptPlugin*>(FModuleManager::Get().LoadModule("PythonScriptPlugin"));
        ASSERT_TRUE(Plugin && Plugin->IsPythonAvailable());
        Plugin->AddSysPath(TARVIX_PLUGIN_PYTHON_DIR);
        // Every word that reaches shortcut() is recorded, and nothing else happens.
        ASSERT_TRUE(Plugin->ExecPythonCommand("import tarvix_spawn_machine as m\n"
                                              "m.words = []\n"
                                              "m.shortcut = lambda word: m.words.append(word)\n"));
    }
    void TearDown() override { FModuleManager::Get().ShutdownAll(); }
};
const auto* const GPythonEnvironment = testing::AddGlobalTestEnvironment(new FPythonEnvironment);

std::vector<std::string> ReceivedWords()
{
    FPythonCommandEx Words;
    Words.Command = "__import__('json').dumps(__import__('tarvix_spawn_machine').words)";
    Words.ExecutionMode = EPythonCommandExecutionMode::EvaluateStatement;
    EXPECT_TRUE(Python()->ExecPythonCommandEx(Words)) << Words.CommandResult;
    // The result is the repr of the JSON text: a quoted Python string.
    const std::string Json = Words.CommandResult.substr(1, Words.CommandResult.size() - 2);
    return nlohmann::json::parse(Json).get<std::vector<std::string>>();
}

// A level with one spawn machine at the origin, seen from 500 cm behind it by a 1920 x 1080 level viewport,
// with the buttons' visualizer registered as the module registers it.
struct FSpawnControlsTest : testing::Test
{
    UWorld* World = nullptr;
    ATarvixSpawnMachine* Machine = nullptr;
    FLevelEditorViewportClient* Client = nullptr;

    void SetUp() override
    {
        CreateEditorEngine();
        std::string Error;
        World = UWorld::CreateWorld(EWorldType::Editor, "SpawnControls", &Error);
        ASSERT_TRUE(World) << Error;
        GEditor->SetEditorWorld(World);
        Machine = World->SpawnActor<ATarvixSpawnMachine>(FVector::ZeroVector);
        ASSERT_TRUE(Machine);
        GUnrealEd->RegisterComponentVisualizer(UTarvixSpawnControls::StaticClass()->GetName(),
                                               std::make_shared<FTarvixSpawnControlsVisualizer>());
        Client = GEditor->GetActiveLevelViewportClient();
        Client->SetViewLocation(FVector(-500, 0, 0));
        Client->SetViewRotation(FRotator::ZeroRotator);
        ASSERT_TRUE(Python()->ExecPythonCommand("__import__('tarvix_spawn_machine').words.clear()"));
    }
    void TearDown() override
    {
        DestroyEditorEngine();
        CollectGarbage();
    }

    // The tiles of one frame, in drawing order.
    std::vector<FCanvasTileItem> Tiles()
    {
        Client->Draw();
        std::vector<FCanvasTileItem> Result;
        for (const FCanvas::FRecord& Record : Client->GetLastCanvas()->GetRecords())
        {
            if (const FCanvasTileItem* Tile = std::get_if<FCanvasTileItem>(&Record.Item))
            {
                Result.push_back(*Tile);
            }
        }
        return Result;
    }
    std::vector<std::string> Commands()
    {
        Client->Draw();
        std::vector<std::string> Result;
        for (const FCanvas::FRecord& Record : Client->GetLastCanvas()->GetRecords())
        {
            if (std::get_if<FCanvasTileItem>(&Record.Item))
            {
                const auto* Button = HitProxyCast<HTarvixSpawnButton>(Record.HitProxy.get());
                Result.push_back(Button ? Button->Command : "(no proxy)");
            }
        }
        return Result;
    }
    // The pixel at the centre of a button's tile in the last frame (raw pixels).
    FIntPoint ButtonPixel(const std::string& Command)
    {
        Client->Draw();
        const FCanvas& Canvas = *Client->GetLastCanvas();
        for (const FCanvas::FRecord& Record : Canvas.GetRecords())
        {
            const auto* Button = HitProxyCast<HTarvixSpawnButton>(Record.HitProxy.get());
            if (Button && Button->Command == Command && std::get_if<FCanvasTileItem>(&Record.Item))
            {
                FVector2D Min, Size;
                Canvas.GetPixelRect(Record.Item, Min, Size);
                return FIntPoint(int32_t(Min.X + Size.X / 2), int32_t(Min.Y + Size.Y / 2));
            }
        }
        ADD_FAILURE() << "no button " << Command;
        return FIntPoint(-1, -1);
    }
};
} // namespace

TEST(TarvixSpawnLayout, ClusterCentreStaysInsideTheViewport)
{
    struct FCase
    {
        FVector2D Marker, Viewport;
        double DPIScale;
        std::optional<FVector2D> Centre;
    };
    const FCase Cases[] = {
        {{10, 10}, {1920, 1080}, 1.0, FVector2D(155, 80)},       // pushed off the top edge
        {{1900, 1000}, {1920, 1080}, 1.0, FVector2D(1835, 985)}, // pushed off the right and bottom edges
        {{960, 540}, {1920, 1080}, 1.0, FVector2D(1105, 540)},   // 145 to the right at the marker's height
        {{2000, 500}, {1920, 1080}, 1.0, std::nullopt},          // off screen to the right
        {{-1, 500}, {1920, 1080}, 1.0, std::nullopt},
        {{500, 1081}, {1920, 1080}, 1.0, std::nullopt},
        {{1920, 1080}, {1920, 1080}, 1.0, FVector2D(1835, 985)}, // the edge itself is on screen
        {{400, 300}, {3840, 2160}, 2.0, FVector2D(345, 150)},    // (200, 150) against 1920 x 1080
        {{400, 300}, {1920, 1080}, 0.5, FVector2D(545, 300)},    // scales below 1 count as 1
        {{50, 50}, {100, 100}, 1.0, FVector2D(80, 80)},          // too small a viewport: at least 80, 80
        {{std::nan(""), 10}, {1920, 1080}, 1.0, std::nullopt},
    };
    for (const FCase& Case : Cases)
    {
        const std::optional<FVector2D> Centre =
            TarvixSpawnLayout::ClusterCentre(Case.Marker, Case.Viewport, Case.DPIScale);
        ASSERT_EQ(Centre.has_value(), Case.Centre.has_value()) << Case.Marker.X << ", " << Case.Marker.Y;
        if (Centre)
        {
            EXPECT_EQ(*Centre, *Case.Centre) << Case.Marker.X << ", " << Case.Marker.Y;
        }
    }
}

TEST(TarvixSpawnLayout, ButtonsSurroundTheCentreWithTheirColours)
{
    const auto Placed = TarvixSpawnLayout::PlaceButtons(FVector2D(100, 100), true);
    ASSERT_EQ(Placed.size(), 7u);
    const char* Labels[] = {"-X", "+X", "-Y", "+Y", "-Z", "+Z", "Spawn"};
    const FVector2D Centres[] = {{56, 100}, {144, 100}, {100, 144}, {100, 56},
                                 {56, 144}, {144, 56},  {100, 100}};
    const FLinearColor Colors[] = {{0.65f, 0.13f, 0.12f, 1.0f},
                                   {0.16f, 0.5f, 0.14f, 1.0f},
                                   {0.12f, 0.33f, 0.7f, 1.0f},
                                   {0.45f, 0.24f, 0.65f, 1.0f}};
    for (int Index = 0; Index < 7; ++Index)
    {
        EXPECT_STREQ(Placed[Index].Label, Labels[Index]);
        EXPECT_EQ(Placed[Index].LabelCentre, Centres[Index]);
        EXPECT_EQ(Placed[Index].TileMin, Centres[Index] - FVector2D(18, 18));
        EXPECT_EQ(Placed[Index].TileSize, FVector2D(36, 36));
        EXPECT_EQ(TarvixSpawnLayout::ButtonColor(Index), Colors[Index / 2]);
    }
    EXPECT_EQ(TarvixSpawnLayout::ButtonCommand(0), "move:-X");
    EXPECT_EQ(TarvixSpawnLayout::ButtonCommand(5), "move:+Z");
    EXPECT_EQ(TarvixSpawnLayout::ButtonCommand(6), "spawn");
    EXPECT_EQ(TarvixSpawnLayout::PlaceButtons(FVector2D(100, 100), false).size(), 6u);
}

TEST_F(FSpawnControlsTest, MarkerHasItsComponentsPropertiesAndTags)
{
    ASSERT_EQ(Machine->GetRootComponent(), Machine->GetPlacementFrame());
    EXPECT_EQ(Machine->GetRootComponent()->GetName(), "PlacementFrame");
    EXPECT_EQ(Machine->Tags, (std::vector<FName>{"TarvixInspectorHelper", "TarvixSpawnMachine"}));
    EXPECT_TRUE(Machine->ProxyCarrierId.empty());
    EXPECT_TRUE(Machine->bViewportControls);
    struct FAxis
    {
        const char* Name;
        FRotator Rotation;
        FColor Color;
    };
    const FAxis Axes[] = {{"X", FRotator(0, 0, 0), FColor::Red},
                          {"Y", FRotator(0, 90, 0), FColor::Green},
                          {"Z", FRotator(90, 0, 0), FColor::Blue}};
    const std::vector<UArrowComponent*> Arrows = Machine->GetComponentsOfType<UArrowComponent>();
    ASSERT_EQ(Arrows.size(), 3u);
    for (int Index = 0; Index < 3; ++Index)
    {
        EXPECT_EQ(Arrows[Index]->GetName(), Axes[Index].Name);
        EXPECT_EQ(Arrows[Index]->GetAttachParent(), Machine->GetRootComponent());
        EXPECT_EQ(Arrows[Index]->GetRelativeRotation(), Axes[Index].Rotation);
        EXPECT_EQ(Arrows[Index]->ArrowColor, Axes[Index].Color);
        EXPECT_FLOAT_EQ(Arrows[Index]->ArrowSize, 0.5f);
        EXPECT_FALSE(Arrows[Index]->IsVisibleInGame());
        EXPECT_EQ(Arrows[Index]->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    }
    UClass* Class = ATarvixSpawnMachine::StaticClass();
    EXPECT_EQ(Class->GetMetadata("ToolTip"),
              "Child-free editor placement marker. Camera views are never attached here.");
    EXPECT_EQ(UTarvixSpawnControls::StaticClass()->GetMetadata("HideCategories"), "Trigger PhysicsVolume");
}

TEST_F(FSpawnControlsTest, OnlyASelectedMarkerWithControlsShowsButtons)
{
    EXPECT_TRUE(Tiles().empty()); // not selected
    GEditor->SelectActor(Machine, true);
    Machine->bViewportControls = false;
    EXPECT_TRUE(Tiles().empty());
    Machine->bViewportControls = true;
    EXPECT_EQ(Commands(), (std::vector<std::string>{"move:-X", "move:+X", "move:-Y", "move:+Y", "move:-Z",
                                                    "move:+Z", "spawn"}));
    Machine->ProxyCarrierId = "C3-0001";
    EXPECT_EQ(Commands(),
              (std::vector<std::string>{"move:-X", "move:+X", "move:-Y", "move:+Y", "move:-Z", "move:+Z"}));

    // Behind the view, and off to the side, there is nothing to draw.
    Client->SetViewRotation(FRotator(0, 180, 0));
    EXPECT_TRUE(Tiles().empty());
    Client->SetViewRotation(FRotator(0, 80, 0));
    EXPECT_TRUE(Tiles().empty());
}

TEST_F(FSpawnControlsTest, FrameDrawsTilesAndShadowedLabelsWithTheirProxies)
{
    GEditor->SelectActor(Machine, true);
    Client->Draw();
    const std::vector<FCanvas::FRecord>& Records = Client->GetLastCanvas()->GetRecords();
    ASSERT_EQ(Records.size(), 14u); // a tile and a label per button
    // The marker sits at the view's centre (960, 540): the cluster is 145 to the right.
    const auto& Spawn = std::get<FCanvasTileItem>(Records[12].Item);
    EXPECT_NEAR(Spawn.Position.X, 1105 - 18, 1e-6);
    EXPECT_NEAR(Spawn.Position.Y, 540 - 18, 1e-6);
    EXPECT_EQ(Spawn.BlendMode, SE_BLEND_Translucent);
    EXPECT_EQ(Spawn.Color, FLinearColor(0.45f, 0.24f, 0.65f, 1.0f));
    const auto& Label = std::get<FCanvasTextItem>(Records[13].Item);
    EXPECT_EQ(Label.Text.ToString(), "Spawn");
    EXPECT_NEAR(Label.Position.X, 1105, 1e-6);
    EXPECT_TRUE(Label.bCentreX && Label.bCentreY && Label.bShadow);
    EXPECT_EQ(Label.Color, FLinearColor::White);
    EXPECT_EQ(Label.ShadowColor, FLinearColor::Black);
    EXPECT_EQ(Label.Font, UEngine::GetSmallFont());
    EXPECT_EQ(Records[12].HitProxy, Records[13].HitProxy); // tile and label: one button

    HHitProxy* Proxy = Records[12].HitProxy.get();
    EXPECT_TRUE(Proxy->IsA(HComponentVisProxy::StaticGetType()));
    EXPECT_STREQ(Proxy->GetType()->GetName(), "HTarvixSpawnButton");
    EXPECT_EQ(Proxy->GetType()->GetParent(), HComponentVisProxy::StaticGetType());
    EXPECT_EQ(Proxy->Priority, 2);
    EXPECT_EQ(Proxy->GetMouseCursor(), 9);
    EXPECT_EQ(HComponentVisProxy(nullptr).GetMouseCursor(), 8);
    EXPECT_EQ(static_cast<HComponentVisProxy*>(Proxy)->Component.Get(), Machine->GetRootComponent());
}

TEST_F(FSpawnControlsTest, DpiScaleTwoLaysOutInHalfSizedUnits)
{
    GEditor->SelectActor(Machine, true);
    Client->GetViewport()->SetSizeXY(FIntPoint(3840, 2160));
    Client->SetDPIScale(2.0f);
    // The marker at raw pixel (1920, 1080) counts as (960, 540) in a 1920 x 1080 canvas.
    const std::vector<FCanvasTileItem> Drawn = Tiles();
    ASSERT_EQ(Drawn.size(), 7u);
    EXPECT_NEAR(Drawn[6].Position.X, 1105 - 18, 1e-6);
    EXPECT_NEAR(Drawn[6].Position.Y, 540 - 18, 1e-6);
    // On screen each unit is two pixels: the Spawn tile covers raw pixels 2174 to 2245 and 1044 to 1115.
    const FIntPoint Pixel = ButtonPixel("spawn");
    EXPECT_EQ(Pixel, FIntPoint(2210, 1080));
    const auto* Corner = HitProxyCast<HTarvixSpawnButton>(
        Client->GetLastCanvas()->GetHitProxyAt(FVector2D(2174.5, 1044.5)).get());
    ASSERT_TRUE(Corner);
    EXPECT_EQ(Corner->Command, "spawn");
    EXPECT_EQ(Client->GetLastCanvas()->GetHitProxyAt(FVector2D(2173.5, 1080)), nullptr);
}

TEST_F(FSpawnControlsTest, LeftClickSendsTheWordAndRightClickIsNotConsumed)
{
    GEditor->SelectActor(Machine, true);
    const FIntPoint PlusY = ButtonPixel("move:+Y");

    EXPECT_FALSE(Client->ReceiveClick(FViewportClick(EKeys::RightMouseButton, PlusY)));
    EXPECT_TRUE(ReceivedWords().empty());
    EXPECT_FALSE(
        Client->ReceiveClick(FViewportClick(EKeys::LeftMouseButton, FIntPoint(5, 5)))); // off the buttons
    EXPECT_TRUE(ReceivedWords().empty());

    const uint64_t Before = Client->GetInvalidationCount();
    EXPECT_TRUE(Client->ReceiveClick(FViewportClick(EKeys::LeftMouseButton, PlusY)));
    EXPECT_EQ(ReceivedWords(), std::vector<std::string>{"move:+Y"});
    EXPECT_GT(Client->GetInvalidationCount(), Before);
    EXPECT_TRUE(Client->NeedsRedraw());

    EXPECT_TRUE(Client->ReceiveClick(FViewportClick(EKeys::LeftMouseButton, ButtonPixel("spawn"))));
    EXPECT_EQ(ReceivedWords(), (std::vector<std::string>{"move:+Y", "spawn"}));
}

TEST_F(FSpawnControlsTest, ClickHandlerIgnoresOtherProxies)
{
    FTarvixSpawnControlsVisualizer Visualizer;
    HComponentVisProxy Other(Machine->GetRootComponent(), HPP_Foreground);
    HTarvixSpawnButton Empty(Machine->GetRootComponent(), "");
    EXPECT_FALSE(Visualizer.VisProxyHandleClick(Client, nullptr, FViewportClick(EKeys::LeftMouseButton, {})));
    EXPECT_FALSE(Visualizer.VisProxyHandleClick(Client, &Other, FViewportClick(EKeys::LeftMouseButton, {})));
    EXPECT_FALSE(
        Visualizer.VisProxyHandleClick(Client, &Empty, FViewportClick(EKeys::MiddleMouseButton, {})));
    // An empty command still runs, with an empty word.
    EXPECT_TRUE(Visualizer.VisProxyHandleClick(Client, &Empty, FViewportClick(EKeys::LeftMouseButton, {})));
    EXPECT_EQ(ReceivedWords(), std::vector<std::string>{""});
}
