#include "world/LandscapeComponent.h"

#include "object/ClassBuilder.h"
#include "world/LandscapeProxy.h"
#include "world/MaterialInstanceConstant.h"
#include "world/MaterialInstanceDynamic.h"
#include "world/ScriptMetadata.h"

#include <algorithm>

TARVIX_IMPLEMENT_CLASS(ULandscapeComponent, "/Script/Landscape")
{
    const char* const Landscape = "LandscapeComponent";
    Builder.Super<UPrimitiveComponent>()
        .Property(
            "SectionBaseX", &ULandscapeComponent::SectionBaseX, CPF_DefaultEdit,
            {{"Category", Landscape}, {"ToolTip", "Placement in the proxy's local frame, in quads (X)."}})
        .Property(
            "SectionBaseY", &ULandscapeComponent::SectionBaseY, CPF_DefaultEdit,
            {{"Category", Landscape}, {"ToolTip", "Placement in the proxy's local frame, in quads (Y)."}})
        .Property("ComponentSizeQuads", &ULandscapeComponent::ComponentSizeQuads, CPF_DefaultEdit,
                  {{"Category", Landscape}, {"ToolTip", "Quads per side of the component."}})
        .Property(
            "HeightData", &ULandscapeComponent::HeightData, CPF_DefaultEdit,
            {{"Category", Landscape},
             {"ToolTip", "(ComponentSizeQuads+1)^2 height samples, row by row; 32768 is zero height, one "
                         "step is 1/128 of a local unit."}})
        .Property("VisibilityData", &ULandscapeComponent::VisibilityData, CPF_DefaultEdit,
                  {{"Category", Landscape},
                   {"ToolTip",
                    "One value per quad, row by row: 255 a painted hole, 0 visible; empty for no holes."}})
        .Property("MaterialInstances", &ULandscapeComponent::MaterialInstances, CPF_DefaultEdit,
                  {{"Category", Landscape}, {"ToolTip", "The material instances the component draws with."}})
        .Property("MaterialInstancesDynamic", &ULandscapeComponent::MaterialInstancesDynamic,
                  CPF_DefaultEdit | CPF_SkipSerialization,
                  {{"Category", Landscape}, {"ToolTip", "Instances made at run time; never saved."}})
        .Property("MobileMaterialInterfaces", &ULandscapeComponent::MobileMaterialInterfaces, CPF_DefaultEdit,
                  {{"Category", Landscape}, {"ToolTip", "The materials drawn on mobile devices."}})
        .Property("OverrideMaterial", &ULandscapeComponent::OverrideMaterial, CPF_DefaultEdit,
                  {{"Category", Landscape}, {"ToolTip", "Drawn instead of the proxy's landscape material."}})
        .Property("OverrideHoleMaterial", &ULandscapeComponent::OverrideHoleMaterial, CPF_DefaultEdit,
                  {{"Category", Landscape}, {"ToolTip", "Drawn instead of the proxy's hole material."}});

    using namespace WorldScript;
    Builder
        .Function("GetLandscapeProxy", &ULandscapeComponent::GetLandscapeProxy, {}, Pure,
                  Meta(Landscape, "The landscape proxy that owns the component, or None."))
        .Function("GetHeight", &ULandscapeComponent::GetHeight, {Param("X"), Param("Y")}, Pure,
                  Meta(Landscape, "The height of a sample in local units (before the proxy's scale)."))
        .Function("IsHole", &ULandscapeComponent::IsHole, {Param("QuadX"), Param("QuadY")}, Pure,
                  Meta(Landscape, "Whether a quad is a painted hole."));
}

ULandscapeComponent::ULandscapeComponent()
    : HeightData(static_cast<size_t>((ComponentSizeQuads + 1) * (ComponentSizeQuads + 1)),
                 LandscapeHeights::ZeroHeight)
{
}

ALandscapeProxy* ULandscapeComponent::GetLandscapeProxy() const
{
    return Cast<ALandscapeProxy>(GetOwner());
}

FLandscapeHeightfieldView ULandscapeComponent::GetHeightfieldView() const
{
    return FLandscapeHeightfieldView{ComponentSizeQuads, SectionBaseX, SectionBaseY, &HeightData,
                                     &VisibilityData};
}

float ULandscapeComponent::GetHeight(int32_t X, int32_t Y) const
{
    std::string Why;
    if (!LandscapeMeshExport::CheckView(GetHeightfieldView(), Why))
    {
        return 0.0f;
    }
    const int32_t Side = ComponentSizeQuads + 1;
    X = std::clamp(X, 0, ComponentSizeQuads);
    Y = std::clamp(Y, 0, ComponentSizeQuads);
    return static_cast<float>(LandscapeHeights::ToLocalZ(HeightData[static_cast<size_t>(Y * Side + X)]));
}

bool ULandscapeComponent::IsHole(int32_t QuadX, int32_t QuadY) const
{
    if (QuadX < 0 || QuadY < 0 || QuadX >= ComponentSizeQuads || QuadY >= ComponentSizeQuads ||
        VisibilityData.size() !=
            static_cast<size_t>(ComponentSizeQuads) * static_cast<size_t>(ComponentSizeQuads))
    {
        return false;
    }
    return VisibilityData[static_cast<size_t>(QuadY * ComponentSizeQuads + QuadX)] > 127;
}

int32_t ULandscapeComponent::GetNumMaterials() const
{
    return std::max(1, UPrimitiveComponent::GetNumMaterials());
}

UMaterialInterface* ULandscapeComponent::GetMaterial(int32_t ElementIndex) const
{
    if (UMaterialInterface* Override = UPrimitiveComponent::GetMaterial(ElementIndex))
    {
        return Override;
    }
    if (ElementIndex != 0)
    {
        return nullptr;
    }
    if (IsValid(OverrideMaterial))
    {
        return OverrideMaterial;
    }
    if (!MaterialInstances.empty() && IsValid(MaterialInstances.front()))
    {
        return MaterialInstances.front();
    }
    const ALandscapeProxy* Proxy = GetLandscapeProxy();
    return Proxy && IsValid(Proxy->LandscapeMaterial) ? Proxy->LandscapeMaterial : nullptr;
}

bool ULandscapeComponent::ValidateLoadedState(std::string& OutWhy) const
{
    return LandscapeMeshExport::CheckView(GetHeightfieldView(), OutWhy);
}
