#pragma once

// USkinnedAsset: the base of assets drawn by skinning a mesh to bones (skeletal meshes). It says what
// skinning needs: the reference skeleton, the inverse bind matrices and the render data.

#include "core/Math/Matrix.h"
#include "object/ObjectMacros.h"

#include <vector>

class FReferenceSkeleton;
struct FSkeletalMeshRenderData;

class USkinnedAsset : public UObject
{
    GENERATED_BODY()

  public:
    virtual const FReferenceSkeleton& GetRefSkeleton() const = 0;
    // Per bone: component space to the bone's space in the bind pose (row vectors: p * M).
    virtual const std::vector<FMatrix>& GetRefBasesInvMatrix() const = 0;
    // Null before the asset has render data.
    virtual FSkeletalMeshRenderData* GetResourceForRendering() const = 0;
    virtual int32_t GetLODNum() const = 0;
};
