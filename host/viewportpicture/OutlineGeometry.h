#pragma once

// The editor outlines of shape, spline and arrow components as world-space line segments: pure geometry over
// a component's transform (scale, then rotation, then translation) and its own sizes.

#include "core/Math/Transform.h"
#include "core/Math/Vector.h"

#include <vector>

struct FOutlineSegment
{
    FVector A;
    FVector B;
};

namespace OutlineGeometry
{
// The twelve edges of the box of half size Extent in the component's frame.
std::vector<FOutlineSegment> Box(const FTransform& Transform, const FVector& Extent);
// Three great circles (the frame's XY, XZ and YZ planes) of the sphere of Radius (world units) around the
// transform's location, Segments lines each.
std::vector<FOutlineSegment> Sphere(const FTransform& Transform, double Radius, int Segments = 48);
// The lines between consecutive points, and back to the first when bClosed.
std::vector<FOutlineSegment> Polyline(const std::vector<FVector>& Points, bool bClosed);
// An arrow along the frame's +X: a shaft Length long and a head of four lines a fifth of that.
std::vector<FOutlineSegment> Arrow(const FTransform& Transform, double Length);
} // namespace OutlineGeometry
