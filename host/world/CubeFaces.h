#pragma once

// The six faces of a cube capture and the mapping between directions and panorama pixels: pure mathematics.
// Faces are +X, -X, +Y, -Y, +Z, -Z of the capture's frame (X forward, Y right, Z up), each a 90-degree view;
// the up face has the frame's back (-X) at its top and the down face its forward (+X). A long-lat panorama
// W x H looks along +X at its centre column, turns towards +Y to the right (+Y at x = 3W/4, -Y at x = W/4)
// and straight up at its top row.

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

#include <cstdint>

namespace CubeFaces
{
inline constexpr int32_t NumFaces = 6;

// The rotation of face Face (0..5) in the capture's frame.
FRotator GetFaceRotation(int32_t Face);

// A face's view axes in the capture's frame.
struct FFaceBasis
{
    FVector Forward;
    FVector Right;
    FVector Up;
};
FFaceBasis GetFaceBasis(int32_t Face);

// Where a direction (any length, not zero) meets the cube: the face, and the position across it with U to
// the right and V down, both 0..1 over the face's full width.
void DirectionToFace(const FVector& Direction, int32_t& OutFace, double& OutU, double& OutV);

// The longitude (radians, 0 along +X, growing towards +Y) of column X's centre, and the latitude (radians, up
// positive) of row Y's centre, in a Width x Height long-lat panorama.
double LongitudeOf(int32_t X, int32_t Width);
double LatitudeOf(int32_t Y, int32_t Height);
// The unit direction through the centre of pixel (X, Y) of a Width x Height long-lat panorama.
FVector LongLatDirection(int32_t X, int32_t Y, int32_t Width, int32_t Height);
} // namespace CubeFaces
