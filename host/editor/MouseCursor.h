#pragma once

// The mouse cursor shapes a viewport can show, by the engine's values (a hit proxy names the one shown over
// it).

#include <cstdint>

namespace EMouseCursor
{
enum Type : uint8_t
{
    None = 0,
    Default = 1,
    TextEditBeam = 2,
    ResizeLeftRight = 3,
    ResizeUpDown = 4,
    ResizeSouthEast = 5,
    ResizeSouthWest = 6,
    CardinalCross = 7,
    Crosshairs = 8,
    Hand = 9,
    GrabHand = 10,
    GrabHandClosed = 11,
    SlashedCircle = 12,
    EyeDropper = 13,
};
} // namespace EMouseCursor
