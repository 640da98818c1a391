#pragma once
// Every fixed text of the Mesh2Points subsystem: its reflected category and tooltips, the trace tag and the
// statistics group its traces are counted in.

#include <string_view>

namespace Mesh2PointsTexts
{
using std::string_view;

inline constexpr string_view Category = "Tarvix|Mesh2Points";
inline constexpr string_view BatchVerifyLineOfSightTooltip =
    "Multi-threaded batch occlusion raycast across N (CameraOriginCm -> TargetPointCm) pairs.\n"
    "Returns a boolean array where true = unoccluded line of sight within ToleranceCm.";

inline constexpr string_view LineOfSightTraceTag = "TarvixMesh2PointsLOS";
inline constexpr string_view ParallelForName = "ParallelFor Task";
inline constexpr string_view CollisionTagsGroup = "STATGROUP_CollisionTags";
inline constexpr string_view CollisionTagsDescription = "CollisionTags";
inline constexpr string_view CollisionTagsCategory = "STATCAT_Advanced";
} // namespace Mesh2PointsTexts
