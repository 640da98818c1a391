#include "editor/LevelEditorViewport.h"

#include "editor/ComponentVisualizer.h"
#include "editor/Editor.h"

UWorld* FLevelEditorViewportClient::GetWorld() const
{
    return GEditor ? GEditor->GetEditorWorld() : nullptr;
}

void FLevelEditorViewportClient::Tick(float DeltaSeconds)
{
    (void)DeltaSeconds;
    if (NeedsRedraw())
    {
        Draw();
    }
}

void FLevelEditorViewportClient::DrawCanvas(const FViewport& InViewport, const FSceneView& View,
                                            FCanvas& Canvas)
{
    if (GUnrealEd)
    {
        GUnrealEd->DrawComponentVisualizersHUD(&InViewport, &View, &Canvas);
    }
}

bool FLevelEditorViewportClient::ProcessClick(const FSceneView& View, HHitProxy* HitProxy,
                                              const FViewportClick& Click)
{
    (void)View;
    HComponentVisProxy* VisProxy = HitProxyCast<HComponentVisProxy>(HitProxy);
    const UActorComponent* Component = VisProxy ? VisProxy->Component.Get() : nullptr;
    if (!GUnrealEd || !Component)
    {
        return false;
    }
    const std::shared_ptr<FComponentVisualizer> Visualizer =
        GUnrealEd->FindComponentVisualizer(Component->GetClass());
    return Visualizer && Visualizer->VisProxyHandleClick(this, VisProxy, Click);
}
