#pragma once

// FReferenceSkeleton: the bones of a skinned asset and their reference pose. Bones are stored parents
// before children (a bone's parent has a smaller index; roots have -1); the reference pose gives each
// bone's transform relative to its parent (a root: relative to the mesh's component space).

#include "core/Math/Transform.h"
#include "core/Name.h"

#include <cstdint>
#include <string>
#include <vector>

struct FMeshBoneInfo
{
    FName Name;
    int32_t ParentIndex = -1;
};

class FReferenceSkeleton
{
  public:
    int32_t GetNum() const { return static_cast<int32_t>(RefBoneInfo.size()); }
    // NAME_None / -1 out of range.
    FName GetBoneName(int32_t BoneIndex) const;
    int32_t GetParentIndex(int32_t BoneIndex) const;
    // The index of the bone named BoneName (case-insensitive), or -1.
    int32_t FindBoneIndex(const FName& BoneName) const;
    const std::vector<FMeshBoneInfo>& GetRefBoneInfo() const { return RefBoneInfo; }
    // Local transforms of the reference pose, by bone index.
    const std::vector<FTransform>& GetRefBonePose() const { return RefBonePose; }

    // Appends a bone. False (nothing added) with a message when the name is None or taken, or the parent is
    // not an earlier bone.
    bool AddBone(const FName& Name, int32_t ParentIndex, const FTransform& LocalPose, std::string& OutError);
    void Empty();

  private:
    std::vector<FMeshBoneInfo> RefBoneInfo;
    std::vector<FTransform> RefBonePose;
};
