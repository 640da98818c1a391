#pragma once
// The line-of-sight decision for one camera-to-target pair, from its trace: visible when nothing blocks the
// sight line, or when the first blocking hit lies within the tolerance of the target (a target on the very
// surface the camera sees). All in single precision, as the trace reports its distance; a hit exactly at the
// tolerance counts as visible, and a negative tolerance makes every blocked pair hidden.

#include <cmath>

namespace Mesh2PointsLineOfSight
{
inline bool IsVisible(float PairLengthCm, float ToleranceCm, bool bBlocked, float HitDistanceCm)
{
    return !bBlocked || ToleranceCm >= std::fabs(HitDistanceCm - PairLengthCm);
}
} // namespace Mesh2PointsLineOfSight
