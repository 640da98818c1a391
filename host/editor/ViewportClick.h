#pragma once

// FViewportClick: one mouse click in a viewport: which mouse button (EKeys::LeftMouseButton, ...), released
// or double-clicked, and the pixel (raw pixels from the top-left corner).

#include "core/Math/IntPoint.h"
#include "editor/InputKeys.h"

#include <cstdint>
#include <utility>

enum EInputEvent : uint8_t
{
    IE_Pressed = 0,
    IE_Released = 1,
    IE_Repeat = 2,
    IE_DoubleClick = 3,
};

class FViewportClick
{
  public:
    FViewportClick(FKey InKey, FIntPoint InPixel, EInputEvent InEvent = IE_Released)
        : Key(std::move(InKey)), Pixel(InPixel), Event(InEvent)
    {
    }
    const FKey& GetKey() const { return Key; }
    EInputEvent GetEvent() const { return Event; }
    FIntPoint GetClickPos() const { return Pixel; }

  private:
    FKey Key;
    FIntPoint Pixel;
    EInputEvent Event;
};
