#include "world/ReferenceSkeleton.h"

FName FReferenceSkeleton::GetBoneName(int32_t BoneIndex) const
{
    return BoneIndex >= 0 && BoneIndex < GetNum() ? RefBoneInfo[static_cast<size_t>(BoneIndex)].Name
                                                  : NAME_None;
}

int32_t FReferenceSkeleton::GetParentIndex(int32_t BoneIndex) const
{
    return BoneIndex >= 0 && BoneIndex < GetNum() ? RefBoneInfo[static_cast<size_t>(BoneIndex)].ParentIndex
                                                  : -1;
}

int32_t FReferenceSkeleton::FindBoneIndex(const FName& BoneName) const
{
    if (BoneName.IsNone())
    {
        return -1;
    }
    for (size_t Index = 0; Index < RefBoneInfo.size(); ++Index)
    {
        if (RefBoneInfo[Index].Name == BoneName)
        {
            return static_cast<int32_t>(Index);
        }
    }
    return -1;
}

bool FReferenceSkeleton::AddBone(const FName& Name, int32_t ParentIndex, const FTransform& LocalPose,
                                 std::string& OutError)
{
    if (Name.IsNone())
    {
        OutError = "bone " + std::to_string(GetNum()) + " has no name";
        return false;
    }
    if (FindBoneIndex(Name) >= 0)
    {
        OutError = "two bones are named \"" + Name.ToString() + "\"";
        return false;
    }
    if (ParentIndex < -1 || ParentIndex >= GetNum())
    {
        OutError = "the parent of bone \"" + Name.ToString() + "\" (" + std::to_string(ParentIndex) +
                   ") is not an earlier bone";
        return false;
    }
    RefBoneInfo.push_back({Name, ParentIndex});
    RefBonePose.push_back(LocalPose);
    return true;
}

void FReferenceSkeleton::Empty()
{
    RefBoneInfo.clear();
    RefBonePose.clear();
}
