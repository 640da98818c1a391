#include "world/PrimitiveGeometry.h"

#include "core/Math/Transform.h"
#include "world/Actor.h"
#include "world/InstancedStaticMeshComponent.h"
#include "world/LandscapeComponent.h"
#include "world/LandscapeProxy.h"
#include "world/MeshDescription.h"
#include "world/ParallelRange.h"
#include "world/SkeletalMeshObject.h"
#include "world/SkeletalMeshRenderData.h"
#include "world/SkinnedAsset.h"
#include "world/SkinnedMeshComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
bool Fail(std::string& OutError, std::string Message)
{
    OutError = std::move(Message);
    return false;
}

bool IsSingularScale(const FVector& Scale)
{
    return std::abs(Scale.X) < 1e-12 || std::abs(Scale.Y) < 1e-12 || std::abs(Scale.Z) < 1e-12;
}

FVector3f ToFloat(const FVector& V)
{
    return FVector3f(static_cast<float>(V.X), static_cast<float>(V.Y), static_cast<float>(V.Z));
}

FVector Widen(const FVector3f& V)
{
    return FVector(V.X, V.Y, V.Z);
}

// A normal through a scale-rotate transform: divided by the scale (the inverse transpose), rotated, unit.
FVector3f TransformNormal(const FTransform& Transform, const FVector3f& Normal)
{
    const FVector& S = Transform.GetScale3D();
    const FVector N =
        Transform.GetRotation().RotateVector(FVector(Normal.X / S.X, Normal.Y / S.Y, Normal.Z / S.Z));
    const double Length = N.Size();
    return Length > 1e-20 ? ToFloat(N / Length) : FVector3f(0.0f, 0.0f, 1.0f);
}

int32_t StaticLOD(const UStaticMeshComponent& Component, int32_t NumLODs)
{
    int32_t LOD = Component.ForcedLodModel > 0 ? Component.ForcedLodModel - 1 : 0;
    if (Component.bOverrideMinLOD)
    {
        LOD = std::max(LOD, Component.MinLOD);
    }
    return std::clamp(LOD, 0, std::max(0, NumLODs - 1));
}

// Where the mesh is drawn: once per instance, or once at the component.
std::vector<FTransform> Placements(const UStaticMeshComponent& Component)
{
    std::vector<FTransform> Result;
    if (const auto* Instanced = dynamic_cast<const UInstancedStaticMeshComponent*>(&Component))
    {
        Result.reserve(static_cast<size_t>(Instanced->GetInstanceCount()));
        for (int32_t Index = 0; Index < Instanced->GetInstanceCount(); ++Index)
        {
            FTransform Transform;
            if (Instanced->GetInstanceTransform(Index, Transform, /*bWorldSpace=*/true))
            {
                Result.push_back(Transform);
            }
        }
        return Result;
    }
    Result.push_back(Component.GetComponentTransform());
    return Result;
}

// Appends a description's vertex instances and triangles once per placement.
void AppendDescription(const FMeshDescription& Description, const std::vector<FTransform>& Transforms,
                       FPrimitiveGeometry& Out)
{
    const size_t Instances = static_cast<size_t>(Description.NumVertexInstances());
    const bool bNormals = Description.HasVertexInstanceNormals();
    const bool bUVs =
        Description.NumUVChannels() >= 1 && Description.VertexInstanceUVs[0].size() == Instances;
    const size_t Total = Instances * Transforms.size();
    Out.Positions.reserve(Total + 1); // one spare: ray tracers read a little past the last vertex
    if (bNormals)
    {
        Out.Normals.reserve(Total);
    }
    if (bUVs)
    {
        Out.UVs.reserve(Total);
    }
    Out.Triangles.reserve(static_cast<size_t>(Description.NumTriangles()) * Transforms.size());
    Out.TriangleSlots.reserve(Out.Triangles.capacity());
    for (const FTransform& Transform : Transforms)
    {
        const uint32_t Base = static_cast<uint32_t>(Out.Positions.size());
        for (size_t Instance = 0; Instance < Instances; ++Instance)
        {
            const FVector3f& Local =
                Description
                    .VertexPositions[static_cast<size_t>(Description.VertexInstanceVertices[Instance])];
            Out.Positions.push_back(ToFloat(Transform.TransformPosition(Widen(Local))));
            if (bNormals)
            {
                Out.Normals.push_back(
                    TransformNormal(Transform, Description.VertexInstanceNormals[Instance]));
            }
            if (bUVs)
            {
                Out.UVs.push_back(Description.VertexInstanceUVs[0][Instance]);
            }
        }
        for (int32_t Triangle = 0; Triangle < Description.NumTriangles(); ++Triangle)
        {
            const std::array<int32_t, 3>& Corners =
                Description.TriangleVertexInstances[static_cast<size_t>(Triangle)];
            Out.Triangles.push_back({Base + static_cast<uint32_t>(Corners[0]),
                                     Base + static_cast<uint32_t>(Corners[1]),
                                     Base + static_cast<uint32_t>(Corners[2])});
            Out.TriangleSlots.push_back(Description.TrianglePolygonGroups[static_cast<size_t>(Triangle)]);
        }
    }
}

bool GatherStatic(const UStaticMeshComponent& Component, FPrimitiveGeometry& Out, std::string& OutError)
{
    const UStaticMesh* Mesh = Component.GetStaticMesh();
    if (!IsValid(Mesh) || Mesh->GetNumLODs() == 0)
    {
        return true; // nothing to draw
    }
    const int32_t LOD = StaticLOD(Component, Mesh->GetNumLODs());
    const FMeshDescription* Description = Mesh->GetMeshDescription(LOD);
    const FStaticMeshSourceModel* Model = Mesh->GetSourceModel(LOD);
    if (!Description || !Model)
    {
        return Fail(OutError,
                    "the mesh " + Mesh->GetPathName() + " has no geometry for LOD " + std::to_string(LOD));
    }
    std::string Why;
    if (!Description->Validate(Why))
    {
        return Fail(OutError, "the mesh " + Mesh->GetPathName() + " LOD " + std::to_string(LOD) + ": " + Why);
    }
    const FVector BuildScale = Model->BuildSettings.BuildScale3D;
    if (IsSingularScale(BuildScale))
    {
        return Fail(OutError, "the mesh " + Mesh->GetPathName() + " has a build scale with a zero axis");
    }
    const FTransform Build(FQuat::Identity, FVector::ZeroVector, BuildScale);
    std::vector<FTransform> Transforms;
    for (const FTransform& Placement : Placements(Component))
    {
        if (!IsSingularScale(Placement.GetScale3D())) // an instance scaled to nothing draws nothing
        {
            FTransform Final;
            FTransform::Multiply(&Final, &Build, &Placement);
            Transforms.push_back(Final);
        }
    }
    AppendDescription(*Description, Transforms, Out);
    return true;
}

int32_t SkinnedLOD(const USkinnedMeshComponent& Component, int32_t NumLODs)
{
    int32_t LOD = Component.MeshObject ? Component.MeshObject->GetLOD() : 0;
    if (Component.bOverrideMinLod)
    {
        LOD = std::max(LOD, Component.MinLodModel);
    }
    return std::clamp(LOD, 0, std::max(0, NumLODs - 1));
}

bool GatherSkinned(const USkinnedMeshComponent& Component, FPrimitiveGeometry& Out, std::string& OutError)
{
    if (!IsValid(Component.GetSkinnedAsset()))
    {
        return true;
    }
    const FSkeletalMeshRenderData* RenderData = Component.GetSkeletalMeshRenderData();
    if (!RenderData || RenderData->LODRenderData.empty() || !Component.MeshObject)
    {
        return Fail(OutError, "the skinned mesh has no render data");
    }
    const int32_t LOD = SkinnedLOD(Component, static_cast<int32_t>(RenderData->LODRenderData.size()));
    const FSkeletalMeshLODRenderData* Data = RenderData->LODRenderData[static_cast<size_t>(LOD)].get();
    if (!Data)
    {
        return Fail(OutError, "the skinned mesh has no render data for LOD " + std::to_string(LOD));
    }
    std::vector<FFinalSkinVertex> Skinned;
    Component.GetCPUSkinnedVertices(Skinned, LOD);
    std::vector<uint32_t> Indices;
    {
        std::lock_guard<std::mutex> Lock(Data->CriticalSection);
        if (Skinned.size() != Data->GetNumVertices())
        {
            return Fail(OutError, "skinning gave " + std::to_string(Skinned.size()) + " vertices for " +
                                      std::to_string(Data->GetNumVertices()));
        }
        Data->MultiSizeIndexContainer.GetIndexBuffer(Indices);
    }
    const FTransform World = Component.GetComponentTransform();
    const bool bUVs = Data->GetNumTexCoords() >= 1;
    Out.Positions.reserve(Skinned.size() + 1);
    Out.Normals.reserve(Skinned.size());
    if (bUVs)
    {
        Out.UVs.reserve(Skinned.size());
    }
    for (const FFinalSkinVertex& Vertex : Skinned)
    {
        Out.Positions.push_back(ToFloat(World.TransformPosition(Widen(Vertex.Position))));
        Out.Normals.push_back(TransformNormal(World, Vertex.TangentZ.ToFVector3f()));
        if (bUVs)
        {
            Out.UVs.push_back(Vertex.TextureCoordinates[0]);
        }
    }
    for (const FSkelMeshRenderSection& Section : Data->RenderSections)
    {
        if (Section.bDisabled || !Component.IsMaterialSectionShown(Section.MaterialIndex, LOD))
        {
            continue;
        }
        for (uint32_t Triangle = 0; Triangle < Section.NumTriangles; ++Triangle)
        {
            const size_t First = static_cast<size_t>(Section.BaseIndex) + 3u * Triangle;
            if (First + 2 >= Indices.size())
            {
                return Fail(OutError, "a render section runs past the index buffer");
            }
            const std::array<uint32_t, 3> Corners = {Indices[First], Indices[First + 1], Indices[First + 2]};
            if (std::any_of(Corners.begin(), Corners.end(), [&](uint32_t C) { return C >= Skinned.size(); }))
            {
                return Fail(OutError, "an index names a vertex the mesh does not have");
            }
            Out.Triangles.push_back(Corners);
            Out.TriangleSlots.push_back(Section.MaterialIndex);
        }
    }
    return true;
}

bool GatherLandscape(const ULandscapeComponent& Component, FPrimitiveGeometry& Out, std::string& OutError)
{
    const ALandscapeProxy* Proxy = Component.GetLandscapeProxy();
    if (!IsValid(Proxy))
    {
        return Fail(OutError, "the landscape component has no landscape proxy");
    }
    FRawMeshExportParams Params;
    Params.ExportCoordinatesType = FRawMeshExportParams::EExportCoordinatesType::Absolute;
    Params.ComponentsToExport =
        std::vector<ULandscapeComponent*>{const_cast<ULandscapeComponent*>(&Component)};
    FMeshDescription Raw;
    std::string Why;
    if (!Proxy->ExportToRawMesh(Params, Raw, Why))
    {
        return Fail(OutError, "the landscape export failed: " + Why);
    }
    AppendDescription(Raw, {FTransform::Identity}, Out);
    std::fill(Out.TriangleSlots.begin(), Out.TriangleSlots.end(), 0); // one slot
    return true;
}
} // namespace

const char* GetShowFlagName(EPrimitiveGeometryKind Kind)
{
    switch (Kind)
    {
    case EPrimitiveGeometryKind::StaticMesh:
        return "StaticMeshes";
    case EPrimitiveGeometryKind::InstancedStaticMesh:
        return "InstancedStaticMeshes";
    case EPrimitiveGeometryKind::SkeletalMesh:
        return "SkeletalMeshes";
    case EPrimitiveGeometryKind::Landscape:
        return "Landscape";
    }
    return "";
}

bool FPrimitiveGeometryGather::GetKind(const UPrimitiveComponent& Component, EPrimitiveGeometryKind& OutKind)
{
    if (dynamic_cast<const ULandscapeComponent*>(&Component))
    {
        OutKind = EPrimitiveGeometryKind::Landscape;
    }
    else if (dynamic_cast<const USkinnedMeshComponent*>(&Component))
    {
        OutKind = EPrimitiveGeometryKind::SkeletalMesh;
    }
    else if (dynamic_cast<const UInstancedStaticMeshComponent*>(&Component))
    {
        OutKind = EPrimitiveGeometryKind::InstancedStaticMesh;
    }
    else if (dynamic_cast<const UStaticMeshComponent*>(&Component))
    {
        OutKind = EPrimitiveGeometryKind::StaticMesh;
    }
    else
    {
        return false;
    }
    return true;
}

bool FPrimitiveGeometryGather::IsDrawn(const UPrimitiveComponent& Component)
{
    EPrimitiveGeometryKind Kind;
    return IsValid(&Component) && Component.IsRegistered() && Component.IsVisibleInGame(true) &&
           GetKind(Component, Kind);
}

bool FPrimitiveGeometryGather::Gather(const UPrimitiveComponent& Component, FPrimitiveGeometry& Out,
                                      std::string& OutError)
{
    Out = FPrimitiveGeometry();
    Out.Component = &Component;
    Out.bCastShadow = Component.bCastShadow;
    if (!GetKind(Component, Out.Kind))
    {
        return Fail(OutError, "the component has no geometry the renderer draws");
    }
    bool bRead = false;
    switch (Out.Kind)
    {
    case EPrimitiveGeometryKind::Landscape:
        bRead = GatherLandscape(static_cast<const ULandscapeComponent&>(Component), Out, OutError);
        break;
    case EPrimitiveGeometryKind::SkeletalMesh:
        bRead = GatherSkinned(static_cast<const USkinnedMeshComponent&>(Component), Out, OutError);
        break;
    default:
        bRead = GatherStatic(static_cast<const UStaticMeshComponent&>(Component), Out, OutError);
        break;
    }
    if (!bRead)
    {
        Out.Positions.clear();
        Out.Normals.clear();
        Out.UVs.clear();
        Out.Triangles.clear();
        Out.TriangleSlots.clear();
    }
    return bRead;
}

std::vector<FPrimitiveGeometry> FPrimitiveGeometryGather::GatherWorld(const UWorld& World,
                                                                      std::vector<std::string>* OutSkipped)
{
    std::vector<std::pair<std::string, const UPrimitiveComponent*>> Drawn;
    for (const AActor* Actor : World.GetActors())
    {
        for (UActorComponent* Component : Actor->GetComponents())
        {
            const auto* Primitive = dynamic_cast<const UPrimitiveComponent*>(Component);
            if (Primitive && IsDrawn(*Primitive))
            {
                Drawn.emplace_back(Primitive->GetPathName(), Primitive);
            }
        }
    }
    std::sort(Drawn.begin(), Drawn.end());
    // Components read only their own data here, so they are gathered side by side.
    std::vector<FPrimitiveGeometry> Gathered(Drawn.size());
    std::vector<std::string> Errors(Drawn.size());
    std::vector<uint8_t> Read(Drawn.size(), 0);
    ParallelRange(Drawn.size(), 1,
                  [&](size_t Begin, size_t End)
                  {
                      for (size_t Index = Begin; Index < End; ++Index)
                      {
                          Read[Index] = Gather(*Drawn[Index].second, Gathered[Index], Errors[Index]) ? 1 : 0;
                      }
                  });
    std::vector<FPrimitiveGeometry> Result;
    Result.reserve(Drawn.size());
    for (size_t Index = 0; Index < Drawn.size(); ++Index)
    {
        if (!Read[Index])
        {
            if (OutSkipped)
            {
                OutSkipped->push_back(Drawn[Index].first + ": " + Errors[Index]);
            }
        }
        else if (!Gathered[Index].Triangles.empty())
        {
            Result.push_back(std::move(Gathered[Index]));
        }
    }
    return Result;
}
