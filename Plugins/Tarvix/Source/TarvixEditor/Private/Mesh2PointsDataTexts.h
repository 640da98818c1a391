#pragma once
// The fixed texts of the Mesh2Points data services (world geometry, point textures, the offset lock): their
// tooltips and the reflected function the offset lock calls.

#include <string_view>

namespace Mesh2PointsDataTexts
{
using std::string_view;

inline constexpr string_view ExtractSkeletalMeshWorldGeometryTooltip =
    "Extract posed/animated world-space vertices (cm) and triangles from a SkeletalMeshComponent via "
    "GetCPUSkinnedVertices.";
inline constexpr string_view ExtractStaticMeshWorldGeometryTooltip =
    "Extract world-space vertices (cm, UE Left-Handed Z-Up) and triangle indices from a StaticMeshComponent.";
inline constexpr string_view CreateNiagaraPositionColorTexturesTooltip =
    "Builds two transient 2D textures (PF_A32B32G32R32F world positions in cm and PF_B8G8R8A8 sRGB colors)\n"
    "suitable for driving a Niagara GPU Data Interface at >120 FPS.";
inline constexpr string_view LockLidarPointCloudZeroOffsetTooltip =
    "Locks a ULidarPointCloud Actor/Asset to FVector::ZeroVector offset so UE5's default\n"
    "bounding-box auto-centering does not shift the point cloud away from the Tarvix camera rig.";

// The point cloud's reflected function that sets its location offset.
inline constexpr string_view SetLocationOffsetFunction = "SetLocationOffset";
} // namespace Mesh2PointsDataTexts
