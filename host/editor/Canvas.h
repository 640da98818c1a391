#pragma once

// FCanvas: the 2D layer a viewport draws over the scene (its HUD). Drawing records each tile and text item
// with the hit proxy current at the time, in the canvas's own units; the canvas maps them to pixels by its
// DPI scale (a unit is DPIScale pixels a side). The records are what a picture of the viewport paints and
// what a click is hit-tested against.

#include "editor/CanvasItem.h"
#include "editor/HitProxies.h"

#include <memory>
#include <variant>
#include <vector>

class FCanvas
{
  public:
    using FItem = std::variant<FCanvasTileItem, FCanvasTextItem>;
    struct FRecord
    {
        FItem Item;
        std::shared_ptr<HHitProxy> HitProxy; // null: the item is not clickable
    };

    explicit FCanvas(float InDPIScale = 1.0f) : DPIScale(InDPIScale > 0.0f ? InDPIScale : 1.0f) {}

    float GetDPIScale() const { return DPIScale; }

    // Items drawn from now on carry this proxy; null stops that.
    void SetHitProxy(std::shared_ptr<HHitProxy> HitProxy) { CurrentHitProxy = std::move(HitProxy); }
    HHitProxy* GetHitProxy() const { return CurrentHitProxy.get(); }

    void DrawItem(const FCanvasTileItem& Item) { Records.push_back({Item, CurrentHitProxy}); }
    void DrawItem(const FCanvasTextItem& Item) { Records.push_back({Item, CurrentHitProxy}); }

    const std::vector<FRecord>& GetRecords() const { return Records; }

    // The proxy of the topmost item under a pixel (raw pixels from the top-left corner): the highest
    // priority wins, and among equals the item drawn last. Null when no clickable item covers the pixel.
    std::shared_ptr<HHitProxy> GetHitProxyAt(const FVector2D& Pixel) const;

    // An item's rectangle in raw pixels: top-left corner and size (text from its font's estimated size).
    void GetPixelRect(const FItem& Item, FVector2D& OutMin, FVector2D& OutSize) const;

  private:
    float DPIScale;
    std::shared_ptr<HHitProxy> CurrentHitProxy;
    std::vector<FRecord> Records;
};
