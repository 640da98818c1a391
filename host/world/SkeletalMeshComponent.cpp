#include "world/SkeletalMeshComponent.h"

#include "object/ClassBuilder.h"
#include "world/ScriptMetadata.h"
#include "world/SkeletalMesh.h"
#include "world/SkinningMath.h"

#include <cmath>

namespace
{
// A JSON pointer segment (RFC 6901): '~' and '/' escaped.
std::string PointerSegment(const std::string& Key)
{
    std::string Out;
    for (char Character : Key)
    {
        Out += Character == '~'   ? std::string("~0")
               : Character == '/' ? std::string("~1")
                                  : std::string(1, Character);
    }
    return Out;
}
} // namespace

TARVIX_IMPLEMENT_CLASS(USkeletalMeshComponent, "/Script/Engine")
{
    Builder.Super<USkinnedMeshComponent>()
        .Property(
            "bUpdateAnimationInEditor", &USkeletalMeshComponent::bUpdateAnimationInEditor, CPF_DefaultEdit,
            {{"Category", "Animation"}, {"ToolTip", "Whether the pose updates in the editor's viewports."}})
        .Property(
            "BoneRotations", &USkeletalMeshComponent::BoneRotations, CPF_DefaultEdit,
            {{"Category", "Pose"},
             {"ToolTip", "Bone name to a rotation on top of the bone's reference transform, in its parent "
                         "bone's space."}});

    using namespace WorldScript;
    Builder
        .Function("GetSkeletalMeshAsset", &USkeletalMeshComponent::GetSkeletalMeshAsset, {}, Pure,
                  Meta("Components|SkeletalMesh", "The skeletal mesh drawn."))
        .Function("SetSkeletalMesh", &USkeletalMeshComponent::SetSkeletalMesh, {Param("NewMesh")}, Callable,
                  Meta("Components|SkeletalMesh", "Sets the skeletal mesh drawn."))
        .Function("SetBoneRotationByName", &USkeletalMeshComponent::SetBoneRotationByName,
                  {Param("BoneName"), Param("Rotation")}, Callable,
                  Meta("Pose",
                       "Turns a bone on top of its reference transform, in its parent bone's space; false "
                       "for a bone the mesh does not have."))
        .Function("GetBoneRotationByName", &USkeletalMeshComponent::GetBoneRotationByName,
                  {Param("BoneName"), Param("OutRotation")}, Pure,
                  Meta("Pose",
                       "The rotation set on a bone (zero when none is); None for a bone the mesh does not "
                       "have."))
        .Function("ResetBoneRotations", &USkeletalMeshComponent::ResetBoneRotations, {}, Callable,
                  Meta("Pose", "Puts every bone back in its reference transform."));
}

USkeletalMesh* USkeletalMeshComponent::GetSkeletalMeshAsset() const
{
    return dynamic_cast<USkeletalMesh*>(SkinnedAsset);
}

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh)
{
    SetSkinnedAssetAndUpdate(NewMesh);
}

bool USkeletalMeshComponent::SetBoneRotationByName(FName BoneName, FRotator Rotation)
{
    const int32_t Bone = GetBoneIndex(BoneName);
    if (Bone < 0 || !std::isfinite(Rotation.Pitch) || !std::isfinite(Rotation.Yaw) ||
        !std::isfinite(Rotation.Roll))
    {
        return false;
    }
    const FName Name = GetBoneName(Bone);
    const auto Found = BoneRotations.find(Name);
    if (Found != BoneRotations.end() && Found->second == Rotation &&
        Found->first.ToString() == Name.ToString())
    {
        return true;
    }
    Modify();
    if (Found != BoneRotations.end())
    {
        BoneRotations.erase(Found); // keeps the skeleton's spelling of the name
    }
    BoneRotations.emplace(Name, Rotation);
    return true;
}

bool USkeletalMeshComponent::GetBoneRotationByName(FName BoneName, FRotator& OutRotation) const
{
    OutRotation = FRotator(0, 0, 0);
    if (GetBoneIndex(BoneName) < 0)
    {
        return false;
    }
    if (const auto Found = BoneRotations.find(BoneName); Found != BoneRotations.end())
    {
        OutRotation = Found->second;
    }
    return true;
}

void USkeletalMeshComponent::ResetBoneRotations()
{
    if (!BoneRotations.empty())
    {
        Modify();
        BoneRotations.clear();
    }
}

void USkeletalMeshComponent::GetBoneLocalTransforms(std::vector<FTransform>& OutLocal) const
{
    USkinnedMeshComponent::GetBoneLocalTransforms(OutLocal);
    if (!IsValid(SkinnedAsset))
    {
        return;
    }
    const FReferenceSkeleton& Skeleton = SkinnedAsset->GetRefSkeleton();
    for (const auto& [Name, Rotation] : BoneRotations)
    {
        const int32_t Bone = Skeleton.FindBoneIndex(Name);
        if (Bone >= 0 && static_cast<size_t>(Bone) < OutLocal.size())
        {
            OutLocal[static_cast<size_t>(Bone)] =
                SkinningMath::ApplyLocalRotation(OutLocal[static_cast<size_t>(Bone)], Rotation);
        }
    }
}

bool USkeletalMeshComponent::ValidateLoadedState(std::string& OutWhy) const
{
    if (!USkinnedMeshComponent::ValidateLoadedState(OutWhy))
    {
        return false;
    }
    for (const auto& [Name, Rotation] : BoneRotations)
    {
        const std::string Path = "/BoneRotations/" + PointerSegment(Name.ToString());
        if (!IsValid(SkinnedAsset))
        {
            OutWhy = Path + ": a bone is turned but the component draws no skeletal mesh";
            return false;
        }
        if (SkinnedAsset->GetRefSkeleton().FindBoneIndex(Name) < 0)
        {
            OutWhy = Path + ": the skeleton of " + SkinnedAsset->GetPathName() + " has no bone named \"" +
                     Name.ToString() + "\"";
            return false;
        }
        if (!std::isfinite(Rotation.Pitch) || !std::isfinite(Rotation.Yaw) || !std::isfinite(Rotation.Roll))
        {
            OutWhy = Path + ": the rotation is not finite";
            return false;
        }
    }
    return true;
}
