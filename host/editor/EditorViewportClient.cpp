#include "editor/EditorViewportClient.h"

#include "world/MinimalViewInfo.h"

#include <cmath>

void FEditorViewportClient::SetViewLocation(const FVector& NewLocation)
{
    ViewLocation = NewLocation;
    Invalidate();
}

void FEditorViewportClient::SetViewRotation(const FRotator& NewRotation)
{
    ViewRotation = NewRotation;
    Invalidate();
}

void FEditorViewportClient::SetDPIScale(float NewScale)
{
    DPIScale = std::isfinite(NewScale) && NewScale > 0.0f ? NewScale : 1.0f;
    Invalidate();
}

FSceneView FEditorViewportClient::CalcSceneView() const
{
    const FIntPoint Size = Viewport.GetSizeXY();
    FMinimalViewInfo ViewInfo;
    ViewInfo.Location = ViewLocation;
    ViewInfo.Rotation = ViewRotation;
    ViewInfo.FOV = ViewFOV;
    ViewInfo.DesiredFOV = ViewFOV;
    ViewInfo.AspectRatio = float(Size.X) / float(Size.Y);

    FSceneView View;
    View.World = GetWorld();
    View.ViewLocation = ViewLocation;
    View.ViewRotation = ViewRotation.Quaternion();
    View.ProjectionMatrix = ViewInfo.CalculateProjectionMatrix();
    View.ViewSize = Size;
    return View;
}

void FEditorViewportClient::Draw()
{
    auto Canvas = std::make_unique<FCanvas>(DPIScale);
    DrawCanvas(Viewport, CalcSceneView(), *Canvas);
    LastCanvas = std::move(Canvas);
    bNeedsRedraw = false;
}

void FEditorViewportClient::Invalidate(bool bInvalidateChildViews, bool bInvalidateHitProxies)
{
    (void)bInvalidateChildViews; // a viewport here has no child views
    (void)bInvalidateHitProxies; // proxies are rebuilt with every frame
    bNeedsRedraw = true;
    ++InvalidationCount;
}

bool FEditorViewportClient::ReceiveClick(const FViewportClick& Click)
{
    if (bNeedsRedraw || !LastCanvas)
    {
        Draw();
    }
    const FIntPoint Pixel = Click.GetClickPos();
    // The pixel's centre, as the hit-proxy map of a rendered frame stores it. The proxy is held for the
    // call, since what the click runs may draw a new frame.
    const std::shared_ptr<HHitProxy> HitProxy =
        LastCanvas->GetHitProxyAt(FVector2D(Pixel.X + 0.5, Pixel.Y + 0.5));
    return ProcessClick(CalcSceneView(), HitProxy.get(), Click);
}
