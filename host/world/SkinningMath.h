#pragma once

// CPU skinning as pure functions over plain arrays: local bone transforms to component space, skinning
// matrices, and skinned vertices. Row-vector matrices (p * M), as FMatrix uses them.

#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"
#include "core/Math/Transform.h"
#include "world/ReferenceSkeleton.h"
#include "world/SkeletalMeshRenderData.h"

#include <vector>

namespace SkinningMath
{
// A bone's local transform with Rotation applied on top, in its parent's space: the bone turns about its own
// origin, and its children follow.
FTransform ApplyLocalRotation(const FTransform& Local, const FRotator& Rotation);

// Component-space transforms from local ones; Bones lists parents before children. Out has one per bone.
void ComposeComponentSpace(const std::vector<FMeshBoneInfo>& Bones, const std::vector<FTransform>& Local,
                           std::vector<FTransform>& OutComponentSpace);

// Per bone: InverseBind * ComponentSpace (bind pose to the current pose, in component space).
void MakeSkinningMatrices(const std::vector<FMatrix>& InverseBind,
                          const std::vector<FTransform>& ComponentSpace, std::vector<FMatrix>& OutMatrices);

// Skins every vertex of LOD with the matrices (indexed by bone). Positions blend by weight; the tangent frame
// blends the same way and is normalised. Influences naming a bone without a matrix are skipped.
void SkinVertices(const FSkeletalMeshLODRenderData& LOD, const std::vector<FMatrix>& Matrices,
                  std::vector<FFinalSkinVertex>& OutVertices);
} // namespace SkinningMath
