#pragma once

// FViewport: the surface a viewport client draws into, by its size in pixels.

#include "core/Math/IntPoint.h"

class FViewport
{
  public:
    explicit FViewport(FIntPoint InSize = FIntPoint(1920, 1080)) : Size(InSize) {}

    FIntPoint GetSizeXY() const { return Size; }
    // Sizes below one pixel a side are raised to one.
    void SetSizeXY(FIntPoint NewSize)
    {
        Size = FIntPoint(NewSize.X < 1 ? 1 : NewSize.X, NewSize.Y < 1 ? 1 : NewSize.Y);
    }

  private:
    FIntPoint Size;
};
