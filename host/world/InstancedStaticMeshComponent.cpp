#include "world/InstancedStaticMeshComponent.h"

#include "object/ClassBuilder.h"
#include "world/ScriptMetadata.h"

namespace
{
constexpr const char* Category = "Components|InstancedStaticMesh";

bool RegisterInstanceData()
{
    RegisterStruct<FInstancedStaticMeshInstanceData>("FInstancedStaticMeshInstanceData", "/Script/Engine")
        .Property(
            "Transform", &FInstancedStaticMeshInstanceData::Transform, CPF_DefaultEdit,
            {{"Category", "Instance"}, {"ToolTip", "The instance's transform relative to the component."}});
    return true;
}
[[maybe_unused]] const bool GInstanceDataRegistered = RegisterInstanceData();
} // namespace

TARVIX_IMPLEMENT_CLASS(UInstancedStaticMeshComponent, "/Script/Engine")
{
    RegisterInstanceData();
    Builder.Super<UStaticMeshComponent>()
        .Property(
            "PerInstanceSMData", &UInstancedStaticMeshComponent::PerInstanceSMData, CPF_DefaultEdit,
            {{"Category", "Instances"}, {"ToolTip", "The instances, each placed relative to the component."}})
        .Function("AddInstance", &UInstancedStaticMeshComponent::AddInstance,
                  {Param("InstanceTransform"), Param("bWorldSpace", false)}, WorldScript::Callable,
                  WorldScript::Meta(Category, "Adds an instance and returns its index."))
        .Function("GetInstanceCount", &UInstancedStaticMeshComponent::GetInstanceCount, {}, WorldScript::Pure,
                  WorldScript::Meta(Category, "The number of instances."))
        .Function("GetInstanceTransform", &UInstancedStaticMeshComponent::GetInstanceTransform,
                  {Param("InstanceIndex"), Param("OutInstanceTransform"), Param("bWorldSpace", false)},
                  WorldScript::Pure,
                  WorldScript::Meta(Category, "An instance's transform; None out of range."))
        .Function("UpdateInstanceTransform", &UInstancedStaticMeshComponent::UpdateInstanceTransform,
                  {Param("InstanceIndex"), Param("NewInstanceTransform"), Param("bWorldSpace", false)},
                  WorldScript::Callable,
                  WorldScript::Meta(Category, "Moves an instance; false out of range."))
        .Function("RemoveInstance", &UInstancedStaticMeshComponent::RemoveInstance, {Param("InstanceIndex")},
                  WorldScript::Callable,
                  WorldScript::Meta(Category, "Removes an instance; false out of range."))
        .Function("ClearInstances", &UInstancedStaticMeshComponent::ClearInstances, {}, WorldScript::Callable,
                  WorldScript::Meta(Category, "Removes every instance."));
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32_t InstanceIndex, FTransform& OutTransform,
                                                         bool bWorldSpace) const
{
    if (InstanceIndex < 0 || InstanceIndex >= GetInstanceCount())
    {
        return false;
    }
    const FTransform& Relative = PerInstanceSMData[InstanceIndex].Transform;
    OutTransform = bWorldSpace ? Relative * GetComponentTransform() : Relative;
    return true;
}

int32_t UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
    Modify();
    PerInstanceSMData.push_back(
        {bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform()) : InstanceTransform});
    return GetInstanceCount() - 1;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32_t InstanceIndex,
                                                            const FTransform& NewInstanceTransform,
                                                            bool bWorldSpace)
{
    if (InstanceIndex < 0 || InstanceIndex >= GetInstanceCount())
    {
        return false;
    }
    Modify();
    PerInstanceSMData[InstanceIndex].Transform =
        bWorldSpace ? NewInstanceTransform.GetRelativeTransform(GetComponentTransform())
                    : NewInstanceTransform;
    return true;
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32_t InstanceIndex)
{
    if (InstanceIndex < 0 || InstanceIndex >= GetInstanceCount())
    {
        return false;
    }
    Modify();
    PerInstanceSMData.erase(PerInstanceSMData.begin() + InstanceIndex);
    return true;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
    Modify();
    PerInstanceSMData.clear();
}
