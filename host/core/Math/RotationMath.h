#pragma once

// Rotations made from directions, axes and angles, as the script math library gives them. Angles are in
// degrees; a rotator turns X (forward), Y (right) and Z (up) onto the axes it is made from.

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

namespace RotationMath
{
// The rotation whose forward axis points along Direction, without roll (zero for a zero vector).
FRotator MakeRotFromX(const FVector& Direction);
// The rotation whose up axis points along Up, with the forward axis as close to world X as it can be.
FRotator MakeRotFromZ(const FVector& Up);
// The rotation that points the forward axis from Start at Target.
FRotator FindLookAtRotation(const FVector& Start, const FVector& Target);
// The rotation of the frame whose axes are Forward, Right and Up (each normalised; the roll is read from the
// right and up axes around the forward one).
FRotator MakeRotationFromAxes(const FVector& Forward, const FVector& Right, const FVector& Up);
// A turn of AngleDeg degrees around Axis (normalised; no turn around a zero axis).
FRotator RotatorFromAxisAndAngle(const FVector& Axis, double AngleDeg);
// First A, then B.
FRotator ComposeRotators(const FRotator& A, const FRotator& B);
} // namespace RotationMath
