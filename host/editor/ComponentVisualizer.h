#pragma once

// FComponentVisualizer: editor drawing for one class of component, registered with the editor engine by
// the component's class (UUnrealEdEngine::RegisterComponentVisualizer). Each level viewport frame calls its
// HUD drawing once for every component of that class in the editor world; a click on one of its hit proxies
// (HComponentVisProxy and derived) reaches its click handler. Every operation does nothing by default.

#include "editor/HitProxies.h"
#include "object/WeakObjectPtr.h"
#include "world/ActorComponent.h"

class FCanvas;
class FEditorViewportClient;
class FSceneView;
class FViewport;
class FViewportClick;

// A hit proxy for something a visualizer drew for a component; the component is held weakly.
class HComponentVisProxy : public HHitProxy
{
    DECLARE_HIT_PROXY();

  public:
    explicit HComponentVisProxy(const UActorComponent* InComponent,
                                EHitProxyPriority InPriority = HPP_Wireframe)
        : HHitProxy(InPriority), Component(InComponent)
    {
    }

    TWeakObjectPtr<const UActorComponent> Component;
};

class FComponentVisualizer
{
  public:
    virtual ~FComponentVisualizer() = default;

    // Called once the editor engine holds the visualizer.
    virtual void OnRegister() {}
    // 2D drawing over the viewport, once a frame per component of the visualizer's class.
    virtual void DrawVisualizationHUD(const UActorComponent* Component, const FViewport* Viewport,
                                      const FSceneView* View, FCanvas* Canvas)
    {
        (void)Component, (void)Viewport, (void)View, (void)Canvas;
    }
    // A click on one of the visualizer's proxies; true when the click was consumed.
    virtual bool VisProxyHandleClick(FEditorViewportClient* InViewportClient, HComponentVisProxy* VisProxy,
                                     const FViewportClick& Click)
    {
        (void)InViewportClient, (void)VisProxy, (void)Click;
        return false;
    }
    // The visualizer stops editing whatever it was editing.
    virtual void EndEditing() {}
};
