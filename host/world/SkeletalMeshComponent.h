#pragma once

// USkeletalMeshComponent: a skinned mesh component drawing a skeletal mesh in a pose that scripts set: a map
// of bone name to a rotation applied on top of the bone's reference transform, in its parent bone's space
// (the bone turns about its own origin; its children follow). The map is saved with the level and edits are
// undoable.

#include "world/SkinnedMeshComponent.h"

#include "core/Math/Rotator.h"

#include <map>

class USkeletalMesh;

class USkeletalMeshComponent : public USkinnedMeshComponent
{
    GENERATED_BODY()

  public:
    USkeletalMesh* GetSkeletalMeshAsset() const;
    // Sets the mesh drawn (recorded for undo).
    void SetSkeletalMesh(USkeletalMesh* NewMesh);

    // Sets the rotation of a bone of the mesh (recorded for undo); false for a bone the mesh does not have.
    bool SetBoneRotationByName(FName BoneName, FRotator Rotation);
    // The rotation set on a bone (zero when none is set); false for a bone the mesh does not have.
    bool GetBoneRotationByName(FName BoneName, FRotator& OutRotation) const;
    // Back to the reference pose (recorded for undo).
    void ResetBoneRotations();

    void GetBoneLocalTransforms(std::vector<FTransform>& OutLocal) const override;
    bool ValidateLoadedState(std::string& OutWhy) const override;

    bool bUpdateAnimationInEditor = false;
    // Bone name -> rotation on top of its reference transform, in the parent bone's space.
    std::map<FName, FRotator> BoneRotations;
};
