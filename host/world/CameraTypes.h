#pragma once

// How a camera or a capture projects: through a pinhole (perspective) or in parallel (orthographic).

#include <cstdint>

namespace ECameraProjectionMode
{
enum Type : uint8_t
{
    Perspective,
    Orthographic,
};
} // namespace ECameraProjectionMode
