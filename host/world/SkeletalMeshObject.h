#pragma once

// FSkeletalMeshObject: the render-side object of a skinned mesh component. The component creates it when it
// is registered with an asset and destroys it when it is unregistered or its asset changes; it holds what
// the renderer draws from.

#include <cstdint>

struct FSkeletalMeshRenderData;

class FSkeletalMeshObject
{
  public:
    explicit FSkeletalMeshObject(FSkeletalMeshRenderData* InRenderData) : RenderData(InRenderData) {}

    FSkeletalMeshRenderData* GetRenderData() const { return RenderData; }
    // The LOD drawn (the component's forced LOD, else 0).
    int32_t GetLOD() const { return LODIndex; }
    void SetLOD(int32_t InLODIndex) { LODIndex = InLODIndex; }

  private:
    FSkeletalMeshRenderData* RenderData = nullptr;
    int32_t LODIndex = 0;
};
