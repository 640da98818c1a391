#pragma once

// FLevelEditorViewportClient: a viewport onto the level being edited. Its HUD is the component visualizers'
// drawing for every component in the editor world; a click on a visualizer's proxy goes to the visualizer
// of the proxy's component.

#include "editor/EditorViewportClient.h"

class FLevelEditorViewportClient : public FEditorViewportClient
{
  public:
    using FEditorViewportClient::FEditorViewportClient;

    UWorld* GetWorld() const override;

  protected:
    void DrawCanvas(const FViewport& InViewport, const FSceneView& View, FCanvas& Canvas) override;
    bool ProcessClick(const FSceneView& View, HHitProxy* HitProxy, const FViewportClick& Click) override;
};
