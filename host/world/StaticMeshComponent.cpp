#include "world/StaticMeshComponent.h"

#include "object/ClassBuilder.h"
#include "world/ScriptMetadata.h"
#include "world/StaticMesh.h"

#include <algorithm>

TARVIX_IMPLEMENT_CLASS(UStaticMeshComponent, "/Script/Engine")
{
    Builder.Super<UMeshComponent>()
        .Property("StaticMesh", &UStaticMeshComponent::StaticMesh, CPF_DefaultEdit,
                  {{"Category", "StaticMesh"}, {"ToolTip", "The mesh drawn."}})
        .Property("ForcedLodModel", &UStaticMeshComponent::ForcedLodModel, CPF_DefaultEdit,
                  {{"Category", "LOD"},
                   {"ToolTip", "0 chooses the level of detail automatically; N draws LOD N-1."},
                   {"ClampMin", "0"}})
        .Property("bOverrideMinLOD", &UStaticMeshComponent::bOverrideMinLOD, CPF_DefaultEdit,
                  {{"Category", "LOD"}, {"ToolTip", "Use MinLOD instead of the mesh's own minimum."}})
        .Property("MinLOD", &UStaticMeshComponent::MinLOD, CPF_DefaultEdit,
                  {{"Category", "LOD"},
                   {"ToolTip", "The most detailed LOD drawn."},
                   {"ClampMin", "0"},
                   {"EditCondition", "bOverrideMinLOD"}})
        .Property("bDisallowNanite", &UStaticMeshComponent::bDisallowNanite, CPF_DefaultEdit,
                  {{"Category", "Rendering"}, {"ToolTip", "Draw the mesh without virtualised geometry."}})
        .Function(
            "SetStaticMesh", &UStaticMeshComponent::SetStaticMesh, {Param("NewMesh")}, WorldScript::Callable,
            WorldScript::Meta("StaticMesh", "Sets the mesh drawn; false when it is already the one set."));
}

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    if (NewMesh == StaticMesh)
    {
        return false;
    }
    Modify();
    StaticMesh = NewMesh;
    return true;
}

int32_t UStaticMeshComponent::GetNumMaterials() const
{
    const int32_t MeshSlots = IsValid(StaticMesh) ? StaticMesh->GetNumMaterials() : 0;
    return std::max(MeshSlots, UMeshComponent::GetNumMaterials());
}

UMaterialInterface* UStaticMeshComponent::GetMaterial(int32_t ElementIndex) const
{
    if (UMaterialInterface* Override = UMeshComponent::GetMaterial(ElementIndex))
    {
        return Override;
    }
    return IsValid(StaticMesh) ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}

std::vector<FName> UStaticMeshComponent::GetMaterialSlotNames() const
{
    std::vector<FName> Names;
    if (IsValid(StaticMesh))
    {
        for (const FStaticMaterial& Slot : StaticMesh->StaticMaterials)
        {
            Names.push_back(Slot.MaterialSlotName);
        }
    }
    return Names;
}
