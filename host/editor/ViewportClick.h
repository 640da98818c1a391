#pragma once

// FViewportClick: one mouse click in a viewport: which button, pressed or double-clicked, and the pixel (raw
// pixels from the top-left corner).

#include "core/Math/IntPoint.h"

#include <cstdint>

namespace EMouseButtons
{
enum Type : uint8_t
{
    Left = 0,
    Middle,
    Right,
    Invalid,
};
} // namespace EMouseButtons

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
    FViewportClick(EMouseButtons::Type InButton, FIntPoint InPixel, EInputEvent InEvent = IE_Released)
        : Button(InButton), Pixel(InPixel), Event(InEvent)
    {
    }
    EMouseButtons::Type GetButton() const { return Button; }
    EInputEvent GetEvent() const { return Event; }
    FIntPoint GetClickPos() const { return Pixel; }

  private:
    EMouseButtons::Type Button;
    FIntPoint Pixel;
    EInputEvent Event;
};
