// The mesh inspection services of the bridge: the evaluated mesh snapshot's frame (validation, the material
// fidelity scan, the transform check, the finiteness check, the file and the result), the capture state of a
// mesh component and the unknown regions of a World Partition level. The adapters that read the geometry are
// in TarvixSurfaceAdapters.cpp, the revision tracker in TarvixSceneRevision.cpp.

#include "TarvixBridge.h"

#include "TarvixInspectorTexts.h"
#include "TarvixSnapshotFormat.h"
#include "TarvixSurfaceAdapters.h"

#include "TarvixRegionMath.h"
#include "core/FileHelper.h"
#include "core/FileManager.h"
#include "core/GameThread.h"
#include "core/JsonSerializer.h"
#include "core/Paths.h"
#include "editor/Editor.h"
#include "world/ActorDescContainer.h"
#include "world/LandscapeComponent.h"
#include "world/Material.h"
#include "world/MaterialInstanceDynamic.h"
#include "world/MaterialInterface.h"
#include "world/PrimitiveComponent.h"
#include "world/SkinnedMeshComponent.h"
#include "world/World.h"
#include "world/WorldPartition.h"
#include "world/WorldPartitionActorDesc.h"

#include <algorithm>
#include <vector>

namespace
{
namespace Texts = TarvixInspectorTexts;
using TarvixSnapshot::FMaterialFacts;
using TarvixSurfaceAdapters::EAdapter;

std::string Serialize(const FJsonValue& Result)
{
    return FJsonSerializer::Serialize(Result, EJsonPrintPolicy::Pretty);
}

void AddUnique(std::vector<UMaterialInterface*>& List, UMaterialInterface* Material)
{
    if (std::find(List.begin(), List.end(), Material) == List.end())
    {
        List.push_back(Material);
    }
}

// The materials the fidelity scan examines, in its order.
// A Landscape component lists its own material resources (never the editor's brush and tool materials); any
// other component answers the used-materials query.
std::vector<UMaterialInterface*> MaterialsToScan(const UPrimitiveComponent& Component)
{
    std::vector<UMaterialInterface*> Materials;
    if (const auto* Landscape = dynamic_cast<const ULandscapeComponent*>(&Component))
    {
        for (UMaterialInterface* Material : Landscape->MaterialInstances)
        {
            AddUnique(Materials, Material);
        }
        for (UMaterialInterface* Material : Landscape->MaterialInstancesDynamic)
        {
            AddUnique(Materials, Material);
        }
        for (UMaterialInterface* Material : Landscape->MobileMaterialInterfaces)
        {
            AddUnique(Materials, Material);
        }
        AddUnique(Materials, Landscape->OverrideMaterial);
        AddUnique(Materials, Landscape->OverrideHoleMaterial);
        return Materials;
    }
    Component.GetUsedMaterials(Materials, /*bGetDebugMaterials=*/false);
    return Materials;
}

FMaterialFacts FactsOf(UMaterialInterface& Material)
{
    FMaterialFacts Facts;
    Facts.PathName = Material.GetPathName();
    const UMaterial* Base = Material.GetBaseMaterial();
    Facts.bBaseWorldPositionOffset = Base && Base->HasVertexPositionOffsetConnected();
    Facts.bDisplacement = Material.IsDisplacementEnabled();
    const EBlendMode Blend = Material.GetBlendMode();
    Facts.Blend = Blend == BLEND_Opaque   ? TarvixSnapshot::EBlendClass::Opaque
                  : Blend == BLEND_Masked ? TarvixSnapshot::EBlendClass::Masked
                                          : TarvixSnapshot::EBlendClass::Other;
    return Facts;
}

std::vector<std::string> ScanFidelity(const UPrimitiveComponent& Component, EAdapter Adapter)
{
    std::vector<FMaterialFacts> Facts;
    for (UMaterialInterface* Material : MaterialsToScan(Component))
    {
        if (Material)
        {
            Facts.push_back(FactsOf(*Material));
        }
    }
    return TarvixSnapshot::FidelityReasons(Facts, Adapter == EAdapter::Landscape);
}

// The shape of an "empty" result: the message, the component and zero counts.
void MakeEmpty(FJsonValue& Result, std::string_view Message, const std::string& ComponentPath)
{
    Result["status"] = "empty";
    Result["message"] = Message;
    Result["component"] = ComponentPath;
    Result["vertex_count"] = 0;
    Result["triangle_count"] = 0;
}
} // namespace

std::string UTarvixBridge::ExportEvaluatedMeshComponent(UPrimitiveComponent* Component,
                                                        const std::string& OutputJsonPath, int32_t LODIndex)
{
    FJsonValue Result = FJsonValue::object();
    Result["status"] = "error";

    // 1-2: the call's preconditions.
    if (!IsInGameThread() || !IsValid(Component) || !Component->IsRegistered() || LODIndex < 0)
    {
        Result["message"] = Texts::NeedRegisteredComponent;
        return Serialize(Result);
    }
    if (OutputJsonPath.empty() || FPaths::IsRelative(OutputJsonPath))
    {
        Result["message"] = Texts::NeedAbsolutePath;
        return Serialize(Result);
    }

    // 3: the fidelity reasons travel with the result; the caller decides what they mean.
    const EAdapter Adapter = TarvixSurfaceAdapters::ChooseAdapter(*Component);
    Result["unsupported_fidelity"] = ScanFidelity(*Component, Adapter);

    // 4: a transform that collapses an axis has no surface to show.
    if (TarvixSnapshot::IsSingularScale(Component->GetComponentTransform().GetScale3D()))
    {
        Result["message"] = Texts::SingularTransform;
        return Serialize(Result);
    }

    // 5: the adapter reads the geometry.
    if (Adapter == EAdapter::None)
    {
        Result["message"] = Texts::NoAdapter;
        return Serialize(Result);
    }
    const std::string ComponentPath = Component->GetPathName();
    TarvixSnapshot::FSurfaceGeometry Geometry;
    TarvixSurfaceAdapters::FFailure Failure;
    if (!TarvixSurfaceAdapters::ReadSurface(Adapter, *Component, LODIndex, Geometry, Failure))
    {
        if (Failure.bEmpty)
        {
            MakeEmpty(Result, Failure.Message, ComponentPath);
        }
        else
        {
            Result["message"] = Failure.Message;
        }
        return Serialize(Result);
    }
    if (!Geometry.FidelityNote.empty())
    {
        Result["fidelity"] = Geometry.FidelityNote;
    }

    // 6-7: nothing to show, or something that cannot be written exactly.
    if (Geometry.Vertices.empty() || Geometry.Triangles.empty())
    {
        MakeEmpty(Result, Texts::NoTriangles, ComponentPath);
        return Serialize(Result);
    }
    if (!TarvixSnapshot::IsFinite(Geometry))
    {
        Result["message"] = Texts::NonFinite;
        return Serialize(Result);
    }

    // 8-9: the whole text in memory, then one save.
    const std::string Text = TarvixSnapshot::Serialize(ComponentPath, LODIndex, Geometry);
    const std::string FullPath = FPaths::ConvertRelativePathToFull(OutputJsonPath);
    const std::string Directory = FPaths::GetPath(FullPath);
    if ((!Directory.empty() && !IFileManager::Get().MakeDirectory(Directory, /*bTree=*/true)) ||
        !FFileHelper::SaveStringToFile(Text, FullPath, EEncodingOptions::ForceUTF8WithoutBOM))
    {
        Result["message"] = Texts::WriteFailed;
        return Serialize(Result);
    }

    // 10.
    Result["status"] = "ok";
    Result["path"] = FullPath;
    Result["component"] = ComponentPath;
    Result["geometry_source"] = Geometry.GeometrySource;
    Result["lod_index"] = LODIndex;
    Result["vertex_count"] = Geometry.Vertices.size();
    Result["triangle_count"] = Geometry.Triangles.size();
    return Serialize(Result);
}

std::string UTarvixBridge::GetMeshComponentCaptureState(UMeshComponent* Component)
{
    FJsonValue Result = FJsonValue::object();
    if (!IsInGameThread() || !IsValid(Component))
    {
        Result["status"] = "error";
        Result["message"] = Texts::CaptureStateNeedsComponent;
        return Serialize(Result);
    }
    Result["status"] = "ok";
    Result["component"] = Component->GetPathName();
    if (const auto* Skinned = dynamic_cast<const USkinnedMeshComponent*>(Component))
    {
        Result["cpu_skinning"] = Skinned->GetCPUSkinningEnabled();
        Result["forced_lod"] = Skinned->GetForcedLOD();
        Result["render_static"] = Skinned->bRenderStatic;
        if (const USkinnedMeshComponent* Leader = Skinned->LeaderPoseComponent.Get())
        {
            Result["leader"] = Leader->GetPathName();
            Result["leader_forced_lod"] = Leader->GetForcedLOD();
        }
    }
    return Serialize(Result);
}

std::string UTarvixBridge::GetInspectorUnknownRegions()
{
    FJsonValue Regions = FJsonValue::array();
    const UWorld* World = GEditor ? GEditor->GetEditorWorldContext().World() : nullptr;
    const UWorldPartition* Partition = World ? World->GetWorldPartition() : nullptr;
    if (!Partition)
    {
        return Serialize(Regions);
    }
    const FIntVector Origin = World->OriginLocation;
    for (const UActorDescContainer* Container : Partition->GetActorDescContainers())
    {
        for (const std::unique_ptr<FWorldPartitionActorDesc>& Descriptor : Container->GetActorDescs())
        {
            if (Descriptor->IsLoaded(/*bEvenIfPendingKill=*/false))
            {
                continue;
            }
            const FBox Bounds = Descriptor->GetEditorBounds();
            if (!Bounds.IsValid)
            {
                continue;
            }
            const TarvixRegions::FRegion Region =
                TarvixRegions::MakeRegion(Bounds.Min, Bounds.Max, Origin.X, Origin.Y, Origin.Z);
            if (!TarvixRegions::IsFinite(Region))
            {
                continue;
            }
            FJsonValue Entry = FJsonValue::object();
            Entry["type"] = "box";
            Entry["center"] = {Region.Center[0], Region.Center[1], Region.Center[2]};
            Entry["size"] = {Region.Size[0], Region.Size[1], Region.Size[2]};
            Regions.push_back(std::move(Entry));
        }
    }
    return Serialize(Regions);
}
