#pragma once

// Skeletal mesh assets from skinned mesh files: the imported arrays become the mesh's reference skeleton,
// inverse bind matrices and per-LOD render data, in centimetres (the file's unit scale is applied here).

#include <memory>
#include <string>

struct FImportedSkinnedMesh;
struct FSkeletalMeshLODRenderData;
class FReferenceSkeleton;
class USkeletalMesh;
struct FMatrix;

#include <vector>

namespace FSkeletalMeshImport
{
// The skeleton of Mesh (bones, reference pose) and its inverse bind matrices, scaled to centimetres.
bool BuildSkeleton(const FImportedSkinnedMesh& Mesh, FReferenceSkeleton& OutSkeleton,
                   std::vector<FMatrix>& OutRefBasesInvMatrix, std::string& OutError);

// One LOD's render data: a render vertex per imported vertex, 32-bit indices, a render section per material,
// the colour buffer only when the file has colours. Bones are matched to Skeleton by name; a bone Skeleton
// lacks fails the build.
bool BuildLODRenderData(const FImportedSkinnedMesh& Mesh, const FReferenceSkeleton& Skeleton,
                        FSkeletalMeshLODRenderData& OutLOD, std::string& OutError);

// Fills Asset from the LODs' imports (the first gives the skeleton and the material slots it lacks).
bool BuildSkeletalMesh(const std::vector<FImportedSkinnedMesh>& LODs, USkeletalMesh& Asset,
                       std::string& OutError);
} // namespace FSkeletalMeshImport
