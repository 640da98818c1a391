#include "world/PrimitiveComponent.h"

#include "object/ClassBuilder.h"
#include "world/MaterialInterface.h"

#include <algorithm>

TARVIX_IMPLEMENT_CLASS(UPrimitiveComponent, "/Script/Engine")
{
    Builder.Super<USceneComponent>()
        .Flags(CLASS_Abstract)
        .Property("OverrideMaterials", &UPrimitiveComponent::OverrideMaterials, CPF_DefaultEdit,
                  {{"Category", "Materials"},
                   {"ToolTip", "A material per slot drawn instead of the geometry's own (empty keeps it)."}})
        .Property("DebugMaterials", &UPrimitiveComponent::DebugMaterials, CPF_Transient,
                  {{"ToolTip",
                    "Editor visualisation materials; reported only when debug materials are asked for."}})
        .Property(
            "bGenerateOverlapEvents", &UPrimitiveComponent::bGenerateOverlapEvents, CPF_DefaultEdit,
            {{"Category", "Collision"}, {"ToolTip", "Whether overlaps with this component send events."}})
        .Property(
            "bCanEverAffectNavigation", &UPrimitiveComponent::bCanEverAffectNavigation, CPF_DefaultEdit,
            {{"Category", "Navigation"}, {"ToolTip", "Whether the component changes the navigation mesh."}})
        .Property("bCastShadow", &UPrimitiveComponent::bCastShadow, CPF_DefaultEdit,
                  {{"Category", "Lighting"}, {"ToolTip", "Whether the component casts a shadow."}});
}

TARVIX_IMPLEMENT_CLASS(UMeshComponent, "/Script/Engine")
{
    Builder.Super<UPrimitiveComponent>().Flags(CLASS_Abstract);
}

int32_t UPrimitiveComponent::GetNumMaterials() const
{
    return static_cast<int32_t>(OverrideMaterials.size());
}

UMaterialInterface* UPrimitiveComponent::GetMaterial(int32_t ElementIndex) const
{
    if (ElementIndex < 0 || ElementIndex >= static_cast<int32_t>(OverrideMaterials.size()))
    {
        return nullptr;
    }
    UMaterialInterface* Material = OverrideMaterials[static_cast<size_t>(ElementIndex)];
    return IsValid(Material) ? Material : nullptr;
}

bool UPrimitiveComponent::SetMaterial(int32_t ElementIndex, UMaterialInterface* Material)
{
    if (ElementIndex < 0)
    {
        return false;
    }
    const size_t Index = static_cast<size_t>(ElementIndex);
    if (Index < OverrideMaterials.size() && OverrideMaterials[Index] == Material)
    {
        return true;
    }
    Modify();
    if (Index >= OverrideMaterials.size())
    {
        OverrideMaterials.resize(Index + 1, nullptr);
    }
    OverrideMaterials[Index] = Material;
    return true;
}

void UPrimitiveComponent::GetUsedMaterials(std::vector<UMaterialInterface*>& OutMaterials,
                                           bool bGetDebugMaterials) const
{
    auto Add = [&OutMaterials](UMaterialInterface* Material)
    {
        if (IsValid(Material) &&
            std::find(OutMaterials.begin(), OutMaterials.end(), Material) == OutMaterials.end())
        {
            OutMaterials.push_back(Material);
        }
    };
    const int32_t Count = GetNumMaterials();
    for (int32_t Index = 0; Index < Count; ++Index)
    {
        Add(GetMaterial(Index));
    }
    if (bGetDebugMaterials)
    {
        for (UMaterialInterface* Material : DebugMaterials)
        {
            Add(Material);
        }
    }
}
