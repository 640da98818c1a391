#include "world/SkinnedMeshComponent.h"

#include "core/Log.h"
#include "object/ClassBuilder.h"
#include "object/Property.h"
#include "object/PropertyChange.h"
#include "world/RenderState.h"
#include "world/ScriptMetadata.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshObject.h"
#include "world/SkinningMath.h"

#include <algorithm>
#include <unordered_map>

DEFINE_LOG_CATEGORY_STATIC(LogSkinnedMesh, Log, All);

namespace
{
[[maybe_unused]] const bool GSkinnedTypesRegistered = []
{
    RegisterEnum<EVisibilityBasedAnimTickOption>("EVisibilityBasedAnimTickOption", "/Script/Engine")
        .Value("AlwaysTickPoseAndRefreshBones", EVisibilityBasedAnimTickOption::AlwaysTickPoseAndRefreshBones)
        .Value("AlwaysTickPose", EVisibilityBasedAnimTickOption::AlwaysTickPose)
        .Value("OnlyTickMontagesWhenNotRendered",
               EVisibilityBasedAnimTickOption::OnlyTickMontagesWhenNotRendered)
        .Value("OnlyTickPoseWhenRendered", EVisibilityBasedAnimTickOption::OnlyTickPoseWhenRendered);
    RegisterStruct<FSkelMeshHiddenSection>("FSkelMeshHiddenSection", "/Script/Engine")
        .Property("LODIndex", &FSkelMeshHiddenSection::LODIndex, CPF_DefaultEdit,
                  {{"ToolTip", "The LOD the section belongs to."}})
        .Property("MaterialID", &FSkelMeshHiddenSection::MaterialID, CPF_DefaultEdit,
                  {{"ToolTip", "The material hidden."}})
        .Property("SectionIndex", &FSkelMeshHiddenSection::SectionIndex, CPF_DefaultEdit,
                  {{"ToolTip", "The render section of that LOD that draws it."}});
    return true;
}();

// A follower chain longer than this is taken for a loop.
constexpr int MaxLeaderChain = 32;
} // namespace

TARVIX_IMPLEMENT_CLASS(USkinnedMeshComponent, "/Script/Engine")
{
    Builder.Super<UMeshComponent>()
        .Flags(CLASS_Abstract)
        .Property("SkinnedAsset", &USkinnedMeshComponent::SkinnedAsset, CPF_DefaultEdit,
                  {{"Category", "Mesh"}, {"ToolTip", "The skinned asset drawn."}})
        .Property("ForcedLodModel", &USkinnedMeshComponent::ForcedLodModel, CPF_DefaultEdit,
                  {{"Category", "LOD"},
                   {"ClampMin", "0"},
                   {"ToolTip", "0 picks the LOD automatically; N draws LOD N - 1."}})
        .Property("MinLodModel", &USkinnedMeshComponent::MinLodModel, CPF_DefaultEdit,
                  {{"Category", "LOD"},
                   {"ClampMin", "0"},
                   {"EditCondition", "bOverrideMinLod"},
                   {"ToolTip", "The most detailed LOD drawn, when bOverrideMinLod."}})
        .Property("bOverrideMinLod", &USkinnedMeshComponent::bOverrideMinLod, CPF_DefaultEdit,
                  {{"Category", "LOD"}, {"ToolTip", "Whether MinLodModel applies."}})
        .Property("VisibilityBasedAnimTickOption", &USkinnedMeshComponent::VisibilityBasedAnimTickOption,
                  CPF_DefaultEdit,
                  {{"Category", "Optimization"},
                   {"ToolTip", "When a component that is not seen updates its pose."}})
        .Property(
            "bRenderStatic", &USkinnedMeshComponent::bRenderStatic, CPF_DefaultEdit,
            {{"Category", "Optimization"}, {"ToolTip", "Draws the reference pose, whatever the pose is."}})
        .Property("bCPUSkinning", &USkinnedMeshComponent::bCPUSkinning, CPF_DefaultEdit,
                  {{"Category", "Rendering"}, {"ToolTip", "Skins the vertices on the CPU."}})
        .Property("HiddenMaterialSections", &USkinnedMeshComponent::HiddenMaterialSections, CPF_Edit,
                  {{"Category", "Rendering"}, {"ToolTip", "Material sections not drawn, per LOD."}})
        .Property("LeaderPoseComponent", &USkinnedMeshComponent::LeaderPoseComponent, CPF_Transient,
                  {{"Category", "Mesh"}, {"ToolTip", "The component whose pose this one follows."}});

    using namespace WorldScript;
    Builder
        .Function("GetSkinnedAsset", &USkinnedMeshComponent::GetSkinnedAsset, {}, Pure,
                  Meta("Mesh", "The skinned asset drawn."))
        .Function("SetSkinnedAssetAndUpdate", &USkinnedMeshComponent::SetSkinnedAssetAndUpdate,
                  {Param("NewMesh")}, Callable, Meta("Mesh", "Sets the skinned asset drawn."))
        .Function("GetNumLODs", &USkinnedMeshComponent::GetNumLODs, {}, Pure,
                  Meta("LOD", "How many levels of detail the asset has.", "get_num_lods"))
        .Function("GetNumBones", &USkinnedMeshComponent::GetNumBones, {}, Pure,
                  Meta("Components|SkinnedMesh", "How many bones the asset's skeleton has."))
        .Function("GetBoneName", &USkinnedMeshComponent::GetBoneName, {Param("BoneIndex")}, Pure,
                  Meta("Components|SkinnedMesh", "The name of a bone; None out of range."))
        .Function("GetBoneIndex", &USkinnedMeshComponent::GetBoneIndex, {Param("BoneName")}, Pure,
                  Meta("Components|SkinnedMesh", "The index of the bone with this name, or -1."))
        .Function("GetSkinnedVertexPositions", &USkinnedMeshComponent::GetSkinnedVertexPositions,
                  {Param("LODIndex", 0)}, Pure,
                  Meta("Components|SkinnedMesh",
                       "The vertex positions of a LOD in the current pose, in component "
                       "space (empty when the LOD does not exist)."))
        .Function("IsMaterialSectionShown", &USkinnedMeshComponent::IsMaterialSectionShown,
                  {Param("MaterialID"), Param("LODIndex")}, Pure,
                  Meta("Rendering", "Whether a material is drawn on a LOD."))
        .Function("ShowMaterialSection", &USkinnedMeshComponent::ShowMaterialSection,
                  {Param("MaterialID"), Param("SectionIndex"), Param("bShow"), Param("LODIndex")}, Callable,
                  Meta("Rendering", "Hides or shows a material drawn by a section of a LOD."))
        .Function("ShowAllMaterialSections", &USkinnedMeshComponent::ShowAllMaterialSections,
                  {Param("LODIndex")}, Callable, Meta("Rendering", "Shows every material section of a LOD."))
        .Function("GetCPUSkinningEnabled", &USkinnedMeshComponent::GetCPUSkinningEnabled, {}, Pure,
                  Meta("Rendering", "Whether the vertices are skinned on the CPU."))
        .Function("SetCPUSkinningEnabled", &USkinnedMeshComponent::SetCPUSkinningEnabled,
                  {Param("bEnable"), Param("bRecreateRenderStateImmediately", false)}, Callable,
                  Meta("Rendering", "Skins the vertices on the CPU or not."))
        .Function("GetForcedLOD", &USkinnedMeshComponent::GetForcedLOD, {}, Pure,
                  Meta("LOD", "0 when the LOD is picked automatically, else the LOD drawn plus 1."))
        .Function("SetForcedLOD", &USkinnedMeshComponent::SetForcedLOD, {Param("InNewForcedLOD")}, Callable,
                  Meta("LOD", "0 picks the LOD automatically; N draws LOD N - 1."))
        .Function("SetLeaderPoseComponent", &USkinnedMeshComponent::SetLeaderPoseComponent,
                  {Param("NewLeaderComponent")}, Callable,
                  Meta("Components|SkinnedMesh", "Follows another component's pose (None stops following)."));
}

USkinnedMeshComponent::USkinnedMeshComponent() = default;

USkinnedMeshComponent::~USkinnedMeshComponent()
{
    ReleaseMeshObject();
}

void USkinnedMeshComponent::SetSkinnedAssetAndUpdate(USkinnedAsset* NewMesh)
{
    if (NewMesh == SkinnedAsset)
    {
        return;
    }
    Modify();
    SkinnedAsset = NewMesh;
    RecreateMeshObject();
}

FSkeletalMeshRenderData* USkinnedMeshComponent::GetSkeletalMeshRenderData() const
{
    return IsValid(SkinnedAsset) ? SkinnedAsset->GetResourceForRendering() : nullptr;
}

int32_t USkinnedMeshComponent::GetNumLODs() const
{
    return IsValid(SkinnedAsset) ? SkinnedAsset->GetLODNum() : 0;
}

int32_t USkinnedMeshComponent::GetNumBones() const
{
    return IsValid(SkinnedAsset) ? SkinnedAsset->GetRefSkeleton().GetNum() : 0;
}

FName USkinnedMeshComponent::GetBoneName(int32_t BoneIndex) const
{
    return IsValid(SkinnedAsset) ? SkinnedAsset->GetRefSkeleton().GetBoneName(BoneIndex) : NAME_None;
}

int32_t USkinnedMeshComponent::GetBoneIndex(FName BoneName) const
{
    return IsValid(SkinnedAsset) ? SkinnedAsset->GetRefSkeleton().FindBoneIndex(BoneName) : -1;
}

void USkinnedMeshComponent::GetBoneLocalTransforms(std::vector<FTransform>& OutLocal) const
{
    OutLocal =
        IsValid(SkinnedAsset) ? SkinnedAsset->GetRefSkeleton().GetRefBonePose() : std::vector<FTransform>{};
}

void USkinnedMeshComponent::GetComponentSpaceTransforms(std::vector<FTransform>& OutComponentSpace) const
{
    OutComponentSpace.clear();
    if (!IsValid(SkinnedAsset))
    {
        return;
    }
    const FReferenceSkeleton& Skeleton = SkinnedAsset->GetRefSkeleton();
    std::vector<FTransform> Local;
    if (bRenderStatic)
    {
        Local = Skeleton.GetRefBonePose();
    }
    else
    {
        GetBoneLocalTransforms(Local);
    }
    SkinningMath::ComposeComponentSpace(Skeleton.GetRefBoneInfo(), Local, OutComponentSpace);

    const USkinnedMeshComponent* Leader = LeaderPoseComponent.Get();
    if (bRenderStatic || !IsValid(Leader) || Leader == this || !IsValid(Leader->SkinnedAsset))
    {
        return;
    }
    // The leader's bones replace ours by name; bones it lacks follow their parents from our own pose.
    std::vector<FTransform> LeaderSpace;
    Leader->GetComponentSpaceTransforms(LeaderSpace);
    const FReferenceSkeleton& LeaderSkeleton = Leader->SkinnedAsset->GetRefSkeleton();
    for (int32_t Bone = 0; Bone < Skeleton.GetNum() && static_cast<size_t>(Bone) < Local.size(); ++Bone)
    {
        const int32_t LeaderBone = LeaderSkeleton.FindBoneIndex(Skeleton.GetBoneName(Bone));
        const int32_t Parent = Skeleton.GetParentIndex(Bone);
        if (LeaderBone >= 0 && static_cast<size_t>(LeaderBone) < LeaderSpace.size())
        {
            OutComponentSpace[static_cast<size_t>(Bone)] = LeaderSpace[static_cast<size_t>(LeaderBone)];
        }
        else if (Parent >= 0)
        {
            OutComponentSpace[static_cast<size_t>(Bone)] =
                Local[static_cast<size_t>(Bone)] * OutComponentSpace[static_cast<size_t>(Parent)];
        }
    }
}

void USkinnedMeshComponent::GetCPUSkinnedVertices(std::vector<FFinalSkinVertex>& OutVertices,
                                                  int32_t InLODIndex) const
{
    OutVertices.clear();
    FSkeletalMeshRenderData* RenderData = GetSkeletalMeshRenderData();
    if (!RenderData || InLODIndex < 0 || static_cast<size_t>(InLODIndex) >= RenderData->LODRenderData.size())
    {
        return;
    }
    const FSkeletalMeshLODRenderData* LOD = RenderData->LODRenderData[static_cast<size_t>(InLODIndex)].get();
    if (!LOD)
    {
        return;
    }
    std::vector<FTransform> ComponentSpace;
    GetComponentSpaceTransforms(ComponentSpace);
    std::vector<FMatrix> Matrices;
    SkinningMath::MakeSkinningMatrices(SkinnedAsset->GetRefBasesInvMatrix(), ComponentSpace, Matrices);
    SkinningMath::SkinVertices(*LOD, Matrices, OutVertices);
}

std::vector<FVector> USkinnedMeshComponent::GetSkinnedVertexPositions(int32_t LODIndex) const
{
    std::vector<FFinalSkinVertex> Vertices;
    GetCPUSkinnedVertices(Vertices, LODIndex);
    std::vector<FVector> Positions;
    Positions.reserve(Vertices.size());
    for (const FFinalSkinVertex& Vertex : Vertices)
    {
        Positions.emplace_back(Vertex.Position.X, Vertex.Position.Y, Vertex.Position.Z);
    }
    return Positions;
}

bool USkinnedMeshComponent::IsMaterialSectionShown(int32_t MaterialID, int32_t LODIndex) const
{
    return std::none_of(HiddenMaterialSections.begin(), HiddenMaterialSections.end(),
                        [&](const FSkelMeshHiddenSection& Hidden)
                        { return Hidden.LODIndex == LODIndex && Hidden.MaterialID == MaterialID; });
}

void USkinnedMeshComponent::ShowMaterialSection(int32_t MaterialID, int32_t SectionIndex, bool bShow,
                                                int32_t LODIndex)
{
    const FSkeletalMeshRenderData* RenderData = GetSkeletalMeshRenderData();
    if (!RenderData || LODIndex < 0 || static_cast<size_t>(LODIndex) >= RenderData->LODRenderData.size() ||
        SectionIndex < 0 ||
        static_cast<size_t>(SectionIndex) >=
            RenderData->LODRenderData[static_cast<size_t>(LODIndex)]->RenderSections.size())
    {
        UE_LOG(LogSkinnedMesh, Warning, "ShowMaterialSection: %s has no section %d on LOD %d",
               GetPathName().c_str(), SectionIndex, LODIndex);
        return;
    }
    if (bShow == IsMaterialSectionShown(MaterialID, LODIndex))
    {
        return;
    }
    Modify();
    if (bShow)
    {
        std::erase_if(HiddenMaterialSections, [&](const FSkelMeshHiddenSection& Hidden)
                      { return Hidden.LODIndex == LODIndex && Hidden.MaterialID == MaterialID; });
    }
    else
    {
        HiddenMaterialSections.push_back({LODIndex, MaterialID, SectionIndex});
    }
}

void USkinnedMeshComponent::ShowAllMaterialSections(int32_t LODIndex)
{
    const auto OnLOD = [&](const FSkelMeshHiddenSection& Hidden) { return Hidden.LODIndex == LODIndex; };
    if (std::any_of(HiddenMaterialSections.begin(), HiddenMaterialSections.end(), OnLOD))
    {
        Modify();
        std::erase_if(HiddenMaterialSections, OnLOD);
    }
}

void USkinnedMeshComponent::SetCPUSkinningEnabled(bool bEnable, bool bRecreateRenderStateImmediately)
{
    if (bEnable != bCPUSkinning)
    {
        Modify();
        bCPUSkinning = bEnable;
    }
    if (bRecreateRenderStateImmediately)
    {
        RecreateMeshObject();
    }
}

void USkinnedMeshComponent::SetForcedLOD(int32_t InNewForcedLOD)
{
    const int32_t Clamped = std::max(0, InNewForcedLOD);
    if (Clamped != ForcedLodModel)
    {
        Modify();
        ForcedLodModel = Clamped;
    }
    if (MeshObject)
    {
        MeshObject->SetLOD(ForcedLodModel > 0 ? std::min(ForcedLodModel, GetNumLODs()) - 1 : 0);
    }
}

void USkinnedMeshComponent::SetLeaderPoseComponent(USkinnedMeshComponent* NewLeaderComponent)
{
    int Steps = 0;
    for (const USkinnedMeshComponent* Each = NewLeaderComponent; IsValid(Each);
         Each = Each->LeaderPoseComponent.Get())
    {
        if (Each == this || ++Steps > MaxLeaderChain)
        {
            UE_LOG(LogSkinnedMesh, Warning, "SetLeaderPoseComponent: %s would follow itself through %s",
                   GetPathName().c_str(), NewLeaderComponent->GetPathName().c_str());
            return;
        }
    }
    LeaderPoseComponent = NewLeaderComponent;
    FWorldRenderState::MarkDirty(this); // the pose drawn changes without an edit
}

int32_t USkinnedMeshComponent::GetNumMaterials() const
{
    const USkeletalMesh* Mesh = dynamic_cast<const USkeletalMesh*>(SkinnedAsset);
    const int32_t MeshSlots = IsValid(Mesh) ? Mesh->GetNumMaterials() : 0;
    return std::max(MeshSlots, UMeshComponent::GetNumMaterials());
}

UMaterialInterface* USkinnedMeshComponent::GetMaterial(int32_t ElementIndex) const
{
    if (UMaterialInterface* Override = UMeshComponent::GetMaterial(ElementIndex))
    {
        return Override;
    }
    const USkeletalMesh* Mesh = dynamic_cast<const USkeletalMesh*>(SkinnedAsset);
    return IsValid(Mesh) ? Mesh->GetMaterial(ElementIndex) : nullptr;
}

std::vector<FName> USkinnedMeshComponent::GetMaterialSlotNames() const
{
    std::vector<FName> Names;
    if (const USkeletalMesh* Mesh = dynamic_cast<const USkeletalMesh*>(SkinnedAsset); IsValid(Mesh))
    {
        for (const FSkeletalMaterial& Slot : Mesh->GetMaterials())
        {
            Names.push_back(Slot.MaterialSlotName);
        }
    }
    return Names;
}

void USkinnedMeshComponent::ReleaseMeshObject()
{
    delete MeshObject;
    MeshObject = nullptr;
}

void USkinnedMeshComponent::RecreateMeshObject()
{
    ReleaseMeshObject();
    FSkeletalMeshRenderData* RenderData = GetSkeletalMeshRenderData();
    if (IsRegistered() && RenderData)
    {
        MeshObject = new FSkeletalMeshObject(RenderData);
        const int32_t LODs = static_cast<int32_t>(RenderData->LODRenderData.size());
        MeshObject->SetLOD(ForcedLodModel > 0 && LODs > 0 ? std::min(ForcedLodModel, LODs) - 1 : 0);
    }
}

void USkinnedMeshComponent::OnRegister()
{
    UMeshComponent::OnRegister();
    RecreateMeshObject();
}

void USkinnedMeshComponent::OnUnregister()
{
    ReleaseMeshObject();
    UMeshComponent::OnUnregister();
}

void USkinnedMeshComponent::PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent)
{
    UMeshComponent::PostEditChangeProperty(PropertyChangedEvent);
    const std::string Name = PropertyChangedEvent.GetMemberPropertyName();
    if (Name == "SkinnedAsset" || Name == "bCPUSkinning" || Name == "ForcedLodModel")
    {
        RecreateMeshObject();
    }
}

void USkinnedMeshComponent::PostEditUndo()
{
    UMeshComponent::PostEditUndo();
    if (!MeshObject || MeshObject->GetRenderData() != GetSkeletalMeshRenderData())
    {
        RecreateMeshObject();
    }
}

void USkinnedMeshComponent::PostLoad()
{
    UMeshComponent::PostLoad();
    // A file set the asset without the edit pipeline, perhaps after the component was registered.
    RecreateMeshObject();
}

void USkinnedMeshComponent::BeginDestroy()
{
    ReleaseMeshObject();
    UMeshComponent::BeginDestroy();
}

bool USkinnedMeshComponent::ValidateLoadedState(std::string& OutWhy) const
{
    if (!UMeshComponent::ValidateLoadedState(OutWhy))
    {
        return false;
    }
    const FSkeletalMeshRenderData* RenderData = GetSkeletalMeshRenderData();
    for (size_t Index = 0; Index < HiddenMaterialSections.size(); ++Index)
    {
        const FSkelMeshHiddenSection& Hidden = HiddenMaterialSections[Index];
        const std::string Path = "/HiddenMaterialSections/" + std::to_string(Index);
        if (!RenderData)
        {
            OutWhy = Path + ": a section is hidden but the component draws no skinned asset";
            return false;
        }
        const size_t LODs = RenderData->LODRenderData.size();
        if (Hidden.LODIndex < 0 || static_cast<size_t>(Hidden.LODIndex) >= LODs)
        {
            OutWhy = Path + "/LODIndex: " + SkinnedAsset->GetPathName() + " has " + std::to_string(LODs) +
                     " LODs, so " + std::to_string(Hidden.LODIndex) + " is out of range";
            return false;
        }
        const size_t Sections =
            RenderData->LODRenderData[static_cast<size_t>(Hidden.LODIndex)]->RenderSections.size();
        if (Hidden.SectionIndex < 0 || static_cast<size_t>(Hidden.SectionIndex) >= Sections)
        {
            OutWhy = Path + "/SectionIndex: LOD " + std::to_string(Hidden.LODIndex) + " of " +
                     SkinnedAsset->GetPathName() + " has " + std::to_string(Sections) + " sections, so " +
                     std::to_string(Hidden.SectionIndex) + " is out of range";
            return false;
        }
    }
    return true;
}
