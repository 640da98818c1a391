#include "TarvixSpawnControls.h"

#include "TarvixScriptPackage.h"
#include "TarvixSpawnCommands.h"
#include "TarvixSpawnLayout.h"
#include "TarvixSpawnMachine.h"
#include "TarvixSpawnTexts.h"

#include "editor/Canvas.h"
#include "editor/EditorViewportClient.h"
#include "editor/SceneView.h"
#include "editor/Viewport.h"
#include "editor/ViewportClick.h"
#include "object/ClassBuilder.h"
#include "world/Engine.h"

TARVIX_IMPLEMENT_CLASS(UTarvixSpawnControls, TarvixScriptPackage)
{
    Builder.Super<USceneComponent>()
        .Meta("ToolTip", TarvixSpawnTexts::SpawnControlsTooltip)
        .Meta("HideCategories", TarvixSpawnTexts::SpawnControlsHiddenCategories);
}

IMPLEMENT_HIT_PROXY(HTarvixSpawnButton, HComponentVisProxy);

void FTarvixSpawnControlsVisualizer::DrawVisualizationHUD(const UActorComponent* Component,
                                                          const FViewport* Viewport, const FSceneView* View,
                                                          FCanvas* Canvas)
{
    // 1. Only a selected spawn machine that offers its controls.
    const ATarvixSpawnMachine* Machine =
        Cast<ATarvixSpawnMachine>(Component ? Component->GetOwner() : nullptr);
    if (!Machine || !Machine->IsSelected() || !Machine->bViewportControls || !Viewport || !View || !Canvas)
    {
        return;
    }

    // 2. to 5. The marker's pixel, and the cluster beside it when it is on screen.
    const USceneComponent* Root = Machine->GetRootComponent();
    const FVector Marker = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    FVector2D Pixel;
    if (!View->WorldToPixel(Marker, Pixel))
    {
        return;
    }
    const FIntPoint Size = Viewport->GetSizeXY();
    const std::optional<FVector2D> Centre =
        TarvixSpawnLayout::ClusterCentre(Pixel, FVector2D(Size.X, Size.Y), Canvas->GetDPIScale());
    if (!Centre)
    {
        return;
    }

    // 6. One proxy, tile and label per button.
    for (const TarvixSpawnLayout::FButtonPlacement& Button :
         TarvixSpawnLayout::PlaceButtons(*Centre, Machine->ProxyCarrierId.empty()))
    {
        Canvas->SetHitProxy(
            std::make_shared<HTarvixSpawnButton>(Component, TarvixSpawnLayout::ButtonCommand(Button.Index)));

        FCanvasTileItem Tile(Button.TileMin, Button.TileSize, TarvixSpawnLayout::ButtonColor(Button.Index));
        Tile.BlendMode = SE_BLEND_Translucent;
        Canvas->DrawItem(Tile);

        FCanvasTextItem Label(Button.LabelCentre, FText::FromString(Button.Label), UEngine::GetSmallFont(),
                              FLinearColor::White);
        Label.bCentreX = true;
        Label.bCentreY = true;
        Label.Scale = FVector2D(1.0, 1.0);
        Label.EnableShadow(FLinearColor::Black);
        Canvas->DrawItem(Label);

        Canvas->SetHitProxy(nullptr);
    }
}

bool FTarvixSpawnControlsVisualizer::VisProxyHandleClick(FEditorViewportClient* InViewportClient,
                                                         HComponentVisProxy* VisProxy,
                                                         const FViewportClick& Click)
{
    // 1. Only a left click on one of the buttons.
    const HTarvixSpawnButton* Button = HitProxyCast<HTarvixSpawnButton>(VisProxy);
    if (!Button || Click.GetKey() != EKeys::LeftMouseButton)
    {
        return false;
    }
    // 2. The button's word to the Python layer, when its plug-in is loaded. The command is copied: the
    //    statement may redraw the viewport and drop the proxy.
    const std::string Command = Button->Command;
    RunSpawnShortcut(Command);
    // 3. and 4.
    if (InViewportClient)
    {
        InViewportClient->Invalidate(true, true);
    }
    return true;
}
