#pragma once

// USkinnedMeshComponent: draws a skinned asset in a pose. The render-side mesh object exists while the
// component is registered with an asset. CPU skinning gives the vertices of the current pose in component
// space; a leader pose component lends its pose to followers (bones matched by name); material sections can
// be hidden per LOD.

#include "world/PrimitiveComponent.h"
#include "world/SkeletalMeshRenderData.h"

#include "core/Math/Transform.h"
#include "object/WeakObjectPtr.h"

#include <cstdint>
#include <string>
#include <vector>

class USkinnedAsset;
class FSkeletalMeshObject;

// When a component that is not seen keeps its pose up to date.
enum class EVisibilityBasedAnimTickOption : uint8_t
{
    AlwaysTickPoseAndRefreshBones,
    AlwaysTickPose,
    OnlyTickMontagesWhenNotRendered,
    OnlyTickPoseWhenRendered,
};

// A material section hidden on one LOD of a component.
struct FSkelMeshHiddenSection
{
    int32_t LODIndex = 0;
    int32_t MaterialID = 0;
    int32_t SectionIndex = 0;

    bool operator==(const FSkelMeshHiddenSection&) const = default;
};

class USkinnedMeshComponent : public UMeshComponent
{
    GENERATED_BODY()

  public:
    USkinnedMeshComponent();
    ~USkinnedMeshComponent() override;

    USkinnedAsset* GetSkinnedAsset() const { return SkinnedAsset; }
    // Sets the asset drawn (recorded for undo) and remakes the mesh object when registered.
    void SetSkinnedAssetAndUpdate(USkinnedAsset* NewMesh);
    // The asset's render data; null without an asset.
    FSkeletalMeshRenderData* GetSkeletalMeshRenderData() const;
    int32_t GetNumLODs() const;
    int32_t GetNumBones() const;
    FName GetBoneName(int32_t BoneIndex) const;
    // -1 for a name the skeleton does not have.
    int32_t GetBoneIndex(FName BoneName) const;

    // The vertices of LOD InLODIndex skinned to the current pose (the reference pose when bRenderStatic), in
    // component space. Empty without render data or for a LOD out of range.
    void GetCPUSkinnedVertices(std::vector<FFinalSkinVertex>& OutVertices, int32_t InLODIndex) const;
    // The positions of the same, for scripts.
    std::vector<FVector> GetSkinnedVertexPositions(int32_t LODIndex) const;

    // The current pose: each bone's transform relative to its parent (the reference pose here; subclasses
    // pose it), and the same composed into component space (the leader's bones where it has them).
    virtual void GetBoneLocalTransforms(std::vector<FTransform>& OutLocal) const;
    void GetComponentSpaceTransforms(std::vector<FTransform>& OutComponentSpace) const;

    // Whether material MaterialID is drawn on LOD LODIndex (true unless hidden).
    bool IsMaterialSectionShown(int32_t MaterialID, int32_t LODIndex) const;
    // Hides or shows material MaterialID, drawn by section SectionIndex of LOD LODIndex (recorded for undo).
    // Ignored (with a warning) when the LOD or the section does not exist.
    void ShowMaterialSection(int32_t MaterialID, int32_t SectionIndex, bool bShow, int32_t LODIndex);
    void ShowAllMaterialSections(int32_t LODIndex);

    bool GetCPUSkinningEnabled() const { return bCPUSkinning; }
    void SetCPUSkinningEnabled(bool bEnable, bool bRecreateRenderStateImmediately = false);
    // ForcedLodModel: 0 picks the LOD automatically, N draws LOD N - 1.
    int32_t GetForcedLOD() const { return ForcedLodModel; }
    void SetForcedLOD(int32_t InNewForcedLOD);

    // Makes this component follow NewLeaderComponent's pose (null stops following). A leader that follows
    // this component (directly or not) is refused with a warning.
    void SetLeaderPoseComponent(USkinnedMeshComponent* NewLeaderComponent);

    // Slots come from the asset (a skeletal mesh); each may be overridden.
    int32_t GetNumMaterials() const override;
    UMaterialInterface* GetMaterial(int32_t ElementIndex) const override;
    std::vector<FName> GetMaterialSlotNames() const override;

    void OnRegister() override;
    void OnUnregister() override;
    void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;
    void PostEditUndo() override;
    void PostLoad() override;
    void BeginDestroy() override;
    bool ValidateLoadedState(std::string& OutWhy) const override;

    // The render-side object: made on register with an asset, dropped on unregister or a change of asset.
    FSkeletalMeshObject* MeshObject = nullptr;

    USkinnedAsset* SkinnedAsset = nullptr;
    int32_t ForcedLodModel = 0;
    int32_t MinLodModel = 0;
    bool bOverrideMinLod = false;
    EVisibilityBasedAnimTickOption VisibilityBasedAnimTickOption =
        EVisibilityBasedAnimTickOption::AlwaysTickPose;
    // Draws the reference pose, whatever the pose is.
    bool bRenderStatic = false;
    bool bCPUSkinning = false;
    std::vector<FSkelMeshHiddenSection> HiddenMaterialSections;
    TWeakObjectPtr<USkinnedMeshComponent> LeaderPoseComponent;

  protected:
    // Drops the mesh object and makes a new one when the component is registered with an asset.
    void RecreateMeshObject();
    void ReleaseMeshObject();
};
