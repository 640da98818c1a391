#include "editor/ComponentVisualizer.h"
#include "editor/Editor.h"
#include "editor/SceneView.h"
#include "object/Class.h"
#include "world/Actor.h"
#include "world/World.h"

#include <unordered_map>

IMPLEMENT_HIT_PROXY(HComponentVisProxy, HHitProxy);

void UUnrealEdEngine::RegisterComponentVisualizer(FName ComponentClassName,
                                                  std::shared_ptr<FComponentVisualizer> Visualizer)
{
    if (Visualizer)
    {
        ComponentVisualizers[ComponentClassName] = std::move(Visualizer);
    }
}

void UUnrealEdEngine::UnregisterComponentVisualizer(FName ComponentClassName)
{
    ComponentVisualizers.erase(ComponentClassName);
}

std::shared_ptr<FComponentVisualizer> UUnrealEdEngine::FindComponentVisualizer(FName ComponentClassName) const
{
    const auto Found = ComponentVisualizers.find(ComponentClassName);
    return Found != ComponentVisualizers.end() ? Found->second : nullptr;
}

std::shared_ptr<FComponentVisualizer>
UUnrealEdEngine::FindComponentVisualizer(const UClass* ComponentClass) const
{
    for (const UClass* Class = ComponentClass; Class; Class = Class->GetSuperClass())
    {
        if (std::shared_ptr<FComponentVisualizer> Visualizer =
                FindComponentVisualizer(FName(Class->GetName())))
        {
            return Visualizer;
        }
    }
    return nullptr;
}

void UUnrealEdEngine::DrawComponentVisualizersHUD(const FViewport* Viewport, const FSceneView* View,
                                                  FCanvas* Canvas) const
{
    if (ComponentVisualizers.empty() || !View || !View->World)
    {
        return;
    }
    for (AActor* Actor : View->World->GetActors())
    {
        for (UActorComponent* Component : Actor->GetComponents())
        {
            // Held for the call: a visualizer may unregister itself while drawing.
            if (const std::shared_ptr<FComponentVisualizer> Visualizer =
                    FindComponentVisualizer(Component->GetClass()))
            {
                Visualizer->DrawVisualizationHUD(Component, Viewport, View, Canvas);
            }
        }
    }
}
