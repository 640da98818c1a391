#pragma once
// The spawn machine's viewport buttons: UTarvixSpawnControls, the component whose class keys the
// visualizer (so only spawn machines get buttons); HTarvixSpawnButton, the hit proxy of one button; and
// FTarvixSpawnControlsVisualizer, which draws the buttons beside the selected marker and sends a clicked
// button's shortcut word to the Python layer.

#include "editor/ComponentVisualizer.h"
#include "world/SceneComponent.h"

#include <string>

class UTarvixSpawnControls : public USceneComponent
{
    GENERATED_BODY()
};

class HTarvixSpawnButton : public HComponentVisProxy
{
    DECLARE_HIT_PROXY();

  public:
    HTarvixSpawnButton(const UActorComponent* InComponent, std::string InCommand)
        : HComponentVisProxy(InComponent, HPP_Foreground), Command(std::move(InCommand))
    {
    }
    EMouseCursor::Type GetMouseCursor() override { return EMouseCursor::Hand; }

    // The shortcut word the button sends ("move:+X", "spawn").
    std::string Command;
};

class FTarvixSpawnControlsVisualizer : public FComponentVisualizer
{
  public:
    void DrawVisualizationHUD(const UActorComponent* Component, const FViewport* Viewport,
                              const FSceneView* View, FCanvas* Canvas) override;
    bool VisProxyHandleClick(FEditorViewportClient* InViewportClient, HComponentVisProxy* VisProxy,
                             const FViewportClick& Click) override;
};
