#pragma once

// ALandscapeProxy: an actor holding landscape components, the materials they draw with, and the export of
// their heightfields to a mesh description. Without a root component the proxy's frame is the world's.

#include "world/Actor.h"
#include "world/LandscapeMeshExport.h"

#include <cstdint>
#include <optional>
#include <vector>

class ULandscapeComponent;
class UMaterialInterface;
struct FMeshDescription;

// What ALandscapeProxy::ExportToRawMesh writes.
struct FRawMeshExportParams
{
    enum class EExportCoordinatesType : uint8_t
    {
        Absolute,        // world positions, through the proxy's transform
        RelativeToProxy, // the proxy's local frame: one unit per quad, heights in local units
    };
    using EUVMappingType = ELandscapeUVMapping;

    // 0 is full resolution; clamped per component so that at least one quad remains (LandscapeMeshExport.h).
    int32_t ExportLOD = 0;
    EExportCoordinatesType ExportCoordinatesType = EExportCoordinatesType::Absolute;
    // Texture coordinates of channel 0; by default one unit per quad in the proxy's local frame.
    EUVMappingType UVMappingType = EUVMappingType::RelativeToProxyXY;
    // The polygon group the triangles go to (found or added by this name).
    FName MaterialSlotName = "LandscapeMat";
    // The components to export (each must be one of the proxy's); all of them when unset.
    std::optional<std::vector<ULandscapeComponent*>> ComponentsToExport;
};

class ALandscapeProxy : public AActor
{
    GENERATED_BODY()

  public:
    using FRawMeshExportParams = ::FRawMeshExportParams;

    // Appends the chosen components' triangles (holes cut out) to OutRawMesh. False, with nothing appended,
    // when a component to export is not one of this proxy's or its arrays do not match its size.
    bool ExportToRawMesh(const FRawMeshExportParams& Params, FMeshDescription& OutRawMesh) const;
    // As ExportToRawMesh, with the reason for a refusal.
    bool ExportToRawMesh(const FRawMeshExportParams& Params, FMeshDescription& OutRawMesh,
                         std::string& OutError) const;

    // The proxy's local frame to the world: the root component's transform, identity without one.
    FTransform GetLandscapeToWorld() const;

    std::vector<ULandscapeComponent*> LandscapeComponents;
    UMaterialInterface* LandscapeMaterial = nullptr;
    UMaterialInterface* LandscapeHoleMaterial = nullptr;
};
