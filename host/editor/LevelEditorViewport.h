#pragma once

// FLevelEditorViewportClient: a viewport onto the level being edited. Its HUD is the component visualizers'
// drawing for every component in the editor world; a click on a visualizer's proxy goes to the visualizer
// of the proxy's component. Each editor frame draws it again when it was invalidated.

#include "editor/EditorViewportClient.h"
#include "editor/TickableEditorObject.h"

class FLevelEditorViewportClient : public FEditorViewportClient, public FTickableEditorObject
{
  public:
    using FEditorViewportClient::FEditorViewportClient;

    UWorld* GetWorld() const override;
    // Redraws the frame when something invalidated it.
    void Tick(float DeltaSeconds) override;

  protected:
    void DrawCanvas(const FViewport& InViewport, const FSceneView& View, FCanvas& Canvas) override;
    bool ProcessClick(const FSceneView& View, HHitProxy* HitProxy, const FViewportClick& Click) override;
};
