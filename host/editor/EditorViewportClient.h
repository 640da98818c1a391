#pragma once

// FEditorViewportClient: what an editor viewport shows and how it answers the mouse: the view's place,
// rotation and horizontal field of view, the DPI scale of the screen it is on, and the viewport it draws
// into. Draw() makes this frame's scene view and HUD canvas; a click is hit-tested against the last drawn
// canvas and handed to ProcessClick. Invalidate() asks for the next frame to be drawn again.

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"
#include "editor/Canvas.h"
#include "editor/SceneView.h"
#include "editor/Viewport.h"
#include "editor/ViewportClick.h"

#include <cstdint>
#include <memory>

class UWorld;

class FEditorViewportClient
{
  public:
    explicit FEditorViewportClient(FIntPoint Size = FIntPoint(1920, 1080)) : Viewport(Size) {}
    virtual ~FEditorViewportClient() = default;

    FViewport* GetViewport() { return &Viewport; }
    const FViewport* GetViewport() const { return &Viewport; }

    const FVector& GetViewLocation() const { return ViewLocation; }
    const FRotator& GetViewRotation() const { return ViewRotation; }
    void SetViewLocation(const FVector& NewLocation);
    void SetViewRotation(const FRotator& NewRotation);
    // Horizontal field of view in degrees (the vertical one follows from the viewport's shape).
    float ViewFOV = 90.0f;

    // Pixels per canvas unit on the screen the viewport is on (1 on an ordinary monitor).
    float GetDPIScale() const { return DPIScale; }
    void SetDPIScale(float NewScale);

    // The world this viewport shows (the editor world for a level viewport).
    virtual UWorld* GetWorld() const { return nullptr; }

    // This frame's view of the world at the viewport's size.
    FSceneView CalcSceneView() const;

    // Draws a frame: a fresh canvas at the DPI scale, filled by DrawCanvas; it stays the frame clicks are
    // tested against until the next Draw.
    void Draw();
    const FCanvas* GetLastCanvas() const { return LastCanvas.get(); }

    // Asks for a redraw (with the hit proxies when bInvalidateHitProxies).
    void Invalidate(bool bInvalidateChildViews = true, bool bInvalidateHitProxies = true);
    bool NeedsRedraw() const { return bNeedsRedraw; }
    uint64_t GetInvalidationCount() const { return InvalidationCount; }

    // A click at a pixel, as the mouse gives it: the frame is drawn first if it needs it, then the topmost
    // proxy under the pixel (or none) goes to ProcessClick. True when something consumed the click.
    bool ReceiveClick(const FViewportClick& Click);

  protected:
    // The HUD of one frame; nothing by default.
    virtual void DrawCanvas(const FViewport& InViewport, const FSceneView& View, FCanvas& Canvas)
    {
        (void)InViewport, (void)View, (void)Canvas;
    }
    // A click with the proxy under it (null over nothing clickable); true when consumed.
    virtual bool ProcessClick(const FSceneView& View, HHitProxy* HitProxy, const FViewportClick& Click)
    {
        (void)View, (void)HitProxy, (void)Click;
        return false;
    }

  private:
    FViewport Viewport;
    FVector ViewLocation = FVector::ZeroVector;
    FRotator ViewRotation = FRotator::ZeroRotator;
    float DPIScale = 1.0f;
    std::unique_ptr<FCanvas> LastCanvas;
    bool bNeedsRedraw = true;
    uint64_t InvalidationCount = 0;
};
