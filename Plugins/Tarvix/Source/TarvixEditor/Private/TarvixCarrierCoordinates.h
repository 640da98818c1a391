#pragma once
// Normalized carrier-local coordinates of a volume camera: a world position in the carrier's root frame,
// divided by the carrier's full box size, so that a point on the box's surface has a component of +-0.5
// and the value survives changes of the box's size.

#include "core/Math/Transform.h"
#include "core/Math/Vector.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace TarvixCarrier
{
// Positions closer than this on every axis are the same.
inline constexpr double SamePositionTolerance = 1e-8;
inline constexpr double ScaleTolerance = 1e-8;

// 1 / Scale, or 0 for a scale of at most ScaleTolerance in size.
inline double SafeReciprocal(double Scale)
{
    return std::abs(Scale) <= ScaleTolerance ? 0.0 : 1.0 / Scale;
}

// WorldPosition in the carrier root's frame: unrotated, untranslated, divided by the root's scale.
inline FVector CarrierLocal(const FTransform& CarrierRoot, const FVector& WorldPosition)
{
    const FVector Unrotated =
        CarrierRoot.GetRotation().UnrotateVector(WorldPosition - CarrierRoot.GetTranslation());
    const FVector Scale = CarrierRoot.GetScale3D();
    return FVector(Unrotated.X * SafeReciprocal(Scale.X), Unrotated.Y * SafeReciprocal(Scale.Y),
                   Unrotated.Z * SafeReciprocal(Scale.Z));
}

// The normalized coordinate, or none when the box has a size of zero or less on an axis or the local
// position is not finite.
inline std::optional<FVector> Normalize(const FTransform& CarrierRoot, const FVector& WorldPosition,
                                        const FVector& BoxSizeMeters)
{
    const FVector SizeCm = BoxSizeMeters * 100.0;
    if (std::min({SizeCm.X, SizeCm.Y, SizeCm.Z}) <= 0.0)
    {
        return std::nullopt;
    }
    const FVector Local = CarrierLocal(CarrierRoot, WorldPosition);
    if (!std::isfinite(Local.X) || !std::isfinite(Local.Y) || !std::isfinite(Local.Z))
    {
        return std::nullopt;
    }
    return FVector(Local.X / SizeCm.X, Local.Y / SizeCm.Y, Local.Z / SizeCm.Z);
}

inline bool IsSamePosition(const FVector& A, const FVector& B)
{
    return std::abs(A.X - B.X) <= SamePositionTolerance && std::abs(A.Y - B.Y) <= SamePositionTolerance &&
           std::abs(A.Z - B.Z) <= SamePositionTolerance;
}
} // namespace TarvixCarrier
