#pragma once

// World geometry of one mesh component for point extraction: the vertices, triangle indices, normals and
// first texture coordinates of one LOD's render data, in world space (centimetres). The skeletal variant
// reads the current pose through CPU skinning, the static variant the LOD's vertex and index buffers. True
// when the index list ends with at least one triangle; every failure is false with nothing logged.

#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"

#include <cstdint>
#include <vector>

class USkeletalMeshComponent;
class UStaticMeshComponent;

namespace Mesh2PointsGeometry
{
bool ExtractSkeletalMeshWorldGeometry(USkeletalMeshComponent* SkeletalMeshComp, int32_t LODIndex,
                                      std::vector<FVector>& OutWorldVerticesCm,
                                      std::vector<int32_t>& OutTriangleIndices,
                                      std::vector<FVector>& OutWorldNormals, std::vector<FVector2D>& OutUVs);

// Refuses (false, outputs empty) a LOD whose buffers are not on the CPU rather than read them.
bool ExtractStaticMeshWorldGeometry(UStaticMeshComponent* StaticMeshComp, int32_t LODIndex,
                                    std::vector<FVector>& OutWorldVerticesCm,
                                    std::vector<int32_t>& OutTriangleIndices,
                                    std::vector<FVector>& OutWorldNormals, std::vector<FVector2D>& OutUVs);
} // namespace Mesh2PointsGeometry
