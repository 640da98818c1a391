#pragma once

// UStaticMeshComponent: draws a static mesh asset. Slots come from the mesh; each may be overridden.

#include "world/PrimitiveComponent.h"

class UStaticMesh;

class UStaticMeshComponent : public UMeshComponent
{
    GENERATED_BODY()

  public:
    UStaticMesh* GetStaticMesh() const { return StaticMesh; }
    // Records the change for undo; false when the mesh is already the one set.
    virtual bool SetStaticMesh(UStaticMesh* NewMesh);

    // The larger of the mesh's slot count and the override count.
    int32_t GetNumMaterials() const override;
    // The override of the slot, else the mesh's material of that slot.
    UMaterialInterface* GetMaterial(int32_t ElementIndex) const override;
    // The mesh's slot names (none without a mesh).
    std::vector<FName> GetMaterialSlotNames() const override;

    UStaticMesh* StaticMesh = nullptr;

    // Level-of-detail and Nanite settings a capture may change for the time of a render.
    // ForcedLodModel: 0 chooses the LOD automatically, N draws LOD N-1.
    int32_t ForcedLodModel = 0;
    bool bOverrideMinLOD = false;
    int32_t MinLOD = 0;
    bool bDisallowNanite = false;
};
