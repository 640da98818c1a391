#include "world/LandscapeProxy.h"

#include "object/ClassBuilder.h"
#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/MaterialInterface.h"
#include "world/MeshDescription.h"
#include "world/SceneComponent.h"

#include <algorithm>

TARVIX_IMPLEMENT_CLASS(ALandscapeProxy, "/Script/Landscape")
{
    Builder.Super<AActor>()
        .Property("LandscapeComponents", &ALandscapeProxy::LandscapeComponents, CPF_DefaultEdit,
                  {{"Category", "Landscape"}, {"ToolTip", "The landscape components of this proxy."}})
        .Property("LandscapeMaterial", &ALandscapeProxy::LandscapeMaterial, CPF_DefaultEdit,
                  {{"Category", "Landscape"}, {"ToolTip", "The material the landscape draws with."}})
        .Property("LandscapeHoleMaterial", &ALandscapeProxy::LandscapeHoleMaterial, CPF_DefaultEdit,
                  {{"Category", "Landscape"}, {"ToolTip", "The material drawn where holes are painted."}});
}

TARVIX_IMPLEMENT_CLASS(ALandscape, "/Script/Landscape")
{
    Builder.Super<ALandscapeProxy>();
}

ALandscape::ALandscape()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>("RootComponent0");
}

FTransform ALandscapeProxy::GetLandscapeToWorld() const
{
    return GetActorTransform();
}

bool ALandscapeProxy::ExportToRawMesh(const FRawMeshExportParams& Params, FMeshDescription& OutRawMesh) const
{
    std::string Ignored;
    return ExportToRawMesh(Params, OutRawMesh, Ignored);
}

bool ALandscapeProxy::ExportToRawMesh(const FRawMeshExportParams& Params, FMeshDescription& OutRawMesh,
                                      std::string& OutError) const
{
    std::vector<const ULandscapeComponent*> Chosen;
    if (Params.ComponentsToExport)
    {
        for (const ULandscapeComponent* Component : *Params.ComponentsToExport)
        {
            if (!IsValid(Component) || std::find(LandscapeComponents.begin(), LandscapeComponents.end(),
                                                 Component) == LandscapeComponents.end())
            {
                OutError =
                    (IsValid(Component) ? Component->GetPathName() : std::string("a missing component")) +
                    " is not a landscape component of " + GetPathName();
                return false;
            }
            Chosen.push_back(Component);
        }
    }
    else
    {
        for (const ULandscapeComponent* Component : LandscapeComponents)
        {
            if (IsValid(Component))
            {
                Chosen.push_back(Component);
            }
        }
    }
    for (const ULandscapeComponent* Component : Chosen)
    {
        std::string Why;
        if (!LandscapeMeshExport::CheckView(Component->GetHeightfieldView(), Why))
        {
            OutError = Component->GetPathName() + ": " + Why;
            return false;
        }
    }

    const FTransform ToOutput =
        Params.ExportCoordinatesType == FRawMeshExportParams::EExportCoordinatesType::Absolute
            ? GetLandscapeToWorld()
            : FTransform::Identity;
    const int32_t Group = OutRawMesh.FindOrAddPolygonGroup(Params.MaterialSlotName);
    for (const ULandscapeComponent* Component : Chosen)
    {
        LandscapeMeshExport::AppendComponent(Component->GetHeightfieldView(), Params.ExportLOD, ToOutput,
                                             Params.UVMappingType, Group, OutRawMesh);
    }
    OutError.clear();
    return true;
}
