#include "TarvixSurfaceAdapters.h"

#include "TarvixInspectorTexts.h"

#include "core/Math/Color.h"
#include "core/Math/Transform.h"
#include "world/InstancedStaticMeshComponent.h"
#include "world/LandscapeComponent.h"
#include "world/LandscapeProxy.h"
#include "world/MeshDescription.h"
#include "world/SkeletalMeshRenderData.h"
#include "world/SkinnedAsset.h"
#include "world/SkinnedMeshComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace TarvixSurfaceAdapters
{
namespace
{
namespace Texts = TarvixInspectorTexts;
using TarvixSnapshot::FSurfaceGeometry;

constexpr std::array<uint8_t, 4> White{255, 255, 255, 255};

FVector Widen(const FVector3f& Value)
{
    return FVector(Value.X, Value.Y, Value.Z);
}

bool Fail(FFailure& OutFailure, std::string_view Message, bool bEmpty = false)
{
    OutFailure = {bEmpty, Message};
    return false;
}

// Appends one triangle's three corners as new vertices, with the winding rule.
template <class FCorner>
void AppendUnweldedTriangle(FSurfaceGeometry& Geometry, const FTransform& Transform, bool bMirrored,
                            const std::array<int32_t, 3>& Corners, FCorner&& ReadCorner)
{
    const int32_t Base = static_cast<int32_t>(Geometry.Vertices.size());
    for (const int32_t Corner : Corners)
    {
        FVector Position, Normal;
        std::array<float, 2> UV{0.0f, 0.0f};
        std::array<uint8_t, 4> Color = White;
        ReadCorner(Corner, Position, Normal, UV, Color);
        Geometry.Vertices.push_back(TarvixSnapshot::MakeWorldVertex(Position, Normal, UV, Color, Transform));
    }
    Geometry.Triangles.push_back(bMirrored ? std::array<int32_t, 3>{Base, Base + 2, Base + 1}
                                           : std::array<int32_t, 3>{Base, Base + 1, Base + 2});
}

// Every vertex instance names a position and every triangle corner names a vertex instance.
bool HasPositionsForEveryCorner(const FMeshDescription& Description)
{
    const int32_t Instances = Description.NumVertexInstances();
    for (const int32_t Vertex : Description.VertexInstanceVertices)
    {
        if (Vertex < 0 || Vertex >= Description.NumVertices())
        {
            return false;
        }
    }
    for (const std::array<int32_t, 3>& Triangle : Description.TriangleVertexInstances)
    {
        for (const int32_t Corner : Triangle)
        {
            if (Corner < 0 || Corner >= Instances)
            {
                return false;
            }
        }
    }
    return true;
}

// Where the mesh is drawn: once per instance that reports a world transform, or once at the component.
std::vector<FTransform> Placements(const UStaticMeshComponent& Component)
{
    std::vector<FTransform> Result;
    if (const auto* Instanced = dynamic_cast<const UInstancedStaticMeshComponent*>(&Component))
    {
        // The count is asked again after every instance, as the engine's own loops do.
        for (int32_t Index = 0; Index < Instanced->GetInstanceCount(); ++Index)
        {
            FTransform InstanceTransform;
            if (Instanced->GetInstanceTransform(Index, InstanceTransform, /*bWorldSpace=*/true))
            {
                Result.push_back(InstanceTransform);
            }
        }
        return Result;
    }
    Result.push_back(Component.GetComponentTransform());
    return Result;
}

bool ReadLandscape(ULandscapeComponent& Component, int32_t LODIndex, FSurfaceGeometry& Geometry,
                   FFailure& OutFailure)
{
    ALandscapeProxy* Proxy = Component.GetLandscapeProxy();
    if (!IsValid(Proxy))
    {
        return Fail(OutFailure, Texts::LandscapeProxyUnavailable);
    }
    // Every component of the proxy must have its material resources, not only the exported one.
    for (const ULandscapeComponent* Each : Proxy->LandscapeComponents)
    {
        if (Each && Each->MaterialInstances.empty())
        {
            return Fail(OutFailure, Texts::LandscapeNotReady);
        }
    }

    ALandscapeProxy::FRawMeshExportParams Params;
    Params.ExportLOD = LODIndex;
    Params.ExportCoordinatesType =
        ALandscapeProxy::FRawMeshExportParams::EExportCoordinatesType::RelativeToProxy;
    Params.MaterialSlotName = FName(std::string(Texts::LandscapeMaterialSlot));
    Params.ComponentsToExport = std::vector<ULandscapeComponent*>{&Component};
    FMeshDescription Raw; // discarded with the call
    if (!Proxy->ExportToRawMesh(Params, Raw))
    {
        return Fail(OutFailure, Texts::LandscapeExportFailed);
    }

    const USceneComponent* Root = Proxy->GetRootComponent();
    const FTransform Transform = Root ? Root->GetComponentTransform() : FTransform::Identity;
    const bool bMirrored = TarvixSnapshot::IsMirrored(Transform.GetScale3D());
    const bool bHasUVs =
        Raw.NumUVChannels() >= 1 && Raw.VertexInstanceUVs[0].size() == Raw.VertexInstanceVertices.size();
    const bool bHasNormals = Raw.HasVertexInstanceNormals();
    Geometry.Vertices.reserve(static_cast<size_t>(Raw.NumTriangles()) * 3);
    Geometry.Triangles.reserve(static_cast<size_t>(Raw.NumTriangles()));
    for (const std::array<int32_t, 3>& Triangle : Raw.TriangleVertexInstances)
    {
        AppendUnweldedTriangle(
            Geometry, Transform, bMirrored, Triangle,
            [&](int32_t Instance, FVector& Position, FVector& Normal, std::array<float, 2>& UV,
                std::array<uint8_t, 4>&)
            {
                Position = Widen(Raw.VertexPositions[Raw.VertexInstanceVertices[Instance]]);
                Normal = bHasNormals ? Widen(Raw.VertexInstanceNormals[Instance]) : FVector(0.0, 0.0, 1.0);
                if (bHasUVs)
                {
                    UV = {Raw.VertexInstanceUVs[0][Instance].X, Raw.VertexInstanceUVs[0][Instance].Y};
                }
            });
    }
    Geometry.GeometrySource = Texts::LandscapeSource;
    Geometry.bHasColors = false;
    Geometry.FidelityNote = Texts::LandscapeFidelity;
    return true;
}

bool ReadSkeletal(USkinnedMeshComponent& Component, int32_t LODIndex, FSurfaceGeometry& Geometry,
                  FFailure& OutFailure)
{
    if (!IsValid(Component.GetSkinnedAsset()))
    {
        return Fail(OutFailure, Texts::NoSkeletalAsset, /*bEmpty=*/true);
    }
    FSkeletalMeshRenderData* RenderData = Component.GetSkeletalMeshRenderData();
    if (!RenderData || LODIndex >= static_cast<int32_t>(RenderData->LODRenderData.size()) ||
        !Component.MeshObject)
    {
        return Fail(OutFailure, Texts::SkeletalLodUnavailable);
    }
    const FSkeletalMeshLODRenderData& LOD = *RenderData->LODRenderData[LODIndex];

    // The pose the renderer evaluates now, in component space.
    std::vector<FFinalSkinVertex> Skinned;
    Component.GetCPUSkinnedVertices(Skinned, LODIndex);
    uint32_t RenderVertexCount = 0;
    {
        std::lock_guard<std::mutex> Lock(LOD.CriticalSection);
        RenderVertexCount = LOD.GetNumVertices();
    }
    if (RenderVertexCount != Skinned.size())
    {
        return Fail(OutFailure, Texts::SkeletalVertexCountDiffers);
    }

    Geometry.bHasColors = LOD.ColorVertexBuffer.GetNumVertices() == Skinned.size();
    const bool bHasUVs = LOD.GetNumTexCoords() >= 1;
    const FTransform World = Component.GetComponentTransform();
    constexpr float PackedScale = 1.0f / 127.0f;
    Geometry.Vertices.reserve(Skinned.size());
    for (size_t Index = 0; Index < Skinned.size(); ++Index)
    {
        const FFinalSkinVertex& Vertex = Skinned[Index];
        std::array<uint8_t, 4> Color = White;
        if (Geometry.bHasColors)
        {
            const FColor Source = LOD.ColorVertexBuffer.VertexColor(static_cast<uint32_t>(Index));
            Color = {Source.R, Source.G, Source.B, Source.A};
        }
        std::array<float, 2> UV{0.0f, 0.0f};
        if (bHasUVs)
        {
            UV = {Vertex.TextureCoordinates[0].X, Vertex.TextureCoordinates[0].Y};
        }
        // Each signed byte times 1/127 in single precision, then widened; the fourth byte is not a normal.
        const FVector Normal(static_cast<double>(static_cast<float>(Vertex.TangentZ.X) * PackedScale),
                             static_cast<double>(static_cast<float>(Vertex.TangentZ.Y) * PackedScale),
                             static_cast<double>(static_cast<float>(Vertex.TangentZ.Z) * PackedScale));
        Geometry.Vertices.push_back(
            TarvixSnapshot::MakeWorldVertex(Widen(Vertex.Position), Normal, UV, Color, World));
    }

    std::vector<uint32_t> Indices;
    LOD.MultiSizeIndexContainer.GetIndexBuffer(Indices);
    const bool bMirrored = TarvixSnapshot::IsMirrored(World.GetScale3D());
    const int64_t VertexCount = static_cast<int64_t>(Skinned.size());
    const auto IsDrawn = [&](const FSkelMeshRenderSection& Section)
    { return !Section.bDisabled && Component.IsMaterialSectionShown(Section.MaterialIndex, LODIndex); };
    // One allocation for the triangles: a growing array would leave its earlier copies behind in the heap.
    size_t DrawnTriangles = 0;
    for (const FSkelMeshRenderSection& Section : LOD.RenderSections)
    {
        DrawnTriangles += IsDrawn(Section) ? Section.NumTriangles : 0;
    }
    Geometry.Triangles.reserve(std::min<size_t>(DrawnTriangles, Indices.size() / 3));
    for (const FSkelMeshRenderSection& Section : LOD.RenderSections)
    {
        if (!IsDrawn(Section) || Section.NumTriangles == 0)
        {
            continue;
        }
        for (uint32_t Triangle = 0; Triangle < Section.NumTriangles; ++Triangle)
        {
            // Compared as unsigned 32-bit numbers, as the index buffer counts them.
            const uint32_t First = Section.BaseIndex + 3u * Triangle;
            if (static_cast<uint32_t>(First + 2u) >= Indices.size())
            {
                return Fail(OutFailure, Texts::SkeletalIndexBufferIncomplete);
            }
            const int64_t Corners[3] = {static_cast<int32_t>(Indices[First]),
                                        static_cast<int32_t>(Indices[First + 1]),
                                        static_cast<int32_t>(Indices[First + 2])};
            for (const int64_t Corner : Corners)
            {
                if (Corner < 0 || Corner >= VertexCount)
                {
                    return Fail(OutFailure, Texts::SkeletalInvalidVertex);
                }
            }
            const int32_t A = static_cast<int32_t>(Corners[0]), B = static_cast<int32_t>(Corners[1]),
                          C = static_cast<int32_t>(Corners[2]);
            Geometry.Triangles.push_back(bMirrored ? std::array<int32_t, 3>{A, C, B}
                                                   : std::array<int32_t, 3>{A, B, C});
        }
    }
    Geometry.GeometrySource = Texts::SkeletalSource;
    return true;
}

bool ReadStatic(UStaticMeshComponent& Component, int32_t LODIndex, FSurfaceGeometry& Geometry,
                FFailure& OutFailure)
{
    const UStaticMesh* Mesh = Component.GetStaticMesh();
    if (!IsValid(Mesh))
    {
        return Fail(OutFailure, Texts::NoStaticAsset, /*bEmpty=*/true);
    }
    const FMeshDescription* Description = Mesh->GetMeshDescription(LODIndex);
    const FStaticMeshSourceModel* SourceModel = Mesh->GetSourceModel(LODIndex);
    if (!Description || !SourceModel)
    {
        return Fail(OutFailure, Texts::StaticGeometryUnavailable);
    }
    if (!HasPositionsForEveryCorner(*Description))
    {
        return Fail(OutFailure, Texts::StaticPositionsMissing);
    }
    const bool bHasNormals = Description->HasVertexInstanceNormals();
    const bool bHasUVs = Description->NumUVChannels() >= 1 && Description->VertexInstanceUVs[0].size() ==
                                                                  Description->VertexInstanceVertices.size();
    Geometry.bHasColors = Description->HasVertexInstanceColors();

    const FVector BuildScale = SourceModel->BuildSettings.BuildScale3D;
    if (TarvixSnapshot::IsSingularScale(BuildScale))
    {
        return Fail(OutFailure, Texts::StaticBuildScaleSingular);
    }
    const FTransform BuildTransform(FQuat::Identity, FVector::ZeroVector, BuildScale);

    // Each vertex instance's colour is encoded once, however many corners and placements share it.
    std::vector<std::array<uint8_t, 4>> InstanceColors;
    if (Geometry.bHasColors)
    {
        InstanceColors.reserve(Description->VertexInstanceColors.size());
        for (const FVector4f& Linear : Description->VertexInstanceColors)
        {
            const FColor SRGB = FLinearColor(Linear.X, Linear.Y, Linear.Z, Linear.W).ToFColorSRGB();
            InstanceColors.push_back({SRGB.R, SRGB.G, SRGB.B, SRGB.A});
        }
    }

    const std::vector<FTransform> Kept = Placements(Component);
    Geometry.Vertices.reserve(Kept.size() * static_cast<size_t>(Description->NumTriangles()) * 3);
    Geometry.Triangles.reserve(Kept.size() * static_cast<size_t>(Description->NumTriangles()));
    const auto ReadCorner = [&](int32_t Instance, FVector& Position, FVector& Normal,
                                std::array<float, 2>& UV, std::array<uint8_t, 4>& Color)
    {
        Position = Widen(Description->VertexPositions[Description->VertexInstanceVertices[Instance]]);
        Normal = bHasNormals ? Widen(Description->VertexInstanceNormals[Instance]) : FVector(0.0, 0.0, 1.0);
        if (bHasUVs)
        {
            const FVector2f& Coordinate = Description->VertexInstanceUVs[0][Instance];
            UV = {Coordinate.X, Coordinate.Y};
        }
        if (Geometry.bHasColors)
        {
            Color = InstanceColors[Instance];
        }
    };
    for (const FTransform& Placement : Kept)
    {
        if (TarvixSnapshot::IsSingularScale(Placement.GetScale3D()))
        {
            continue; // an instance scaled to nothing draws nothing
        }
        FTransform Final;
        FTransform::Multiply(&Final, &BuildTransform, &Placement); // build scale first, then placement
        const bool bMirrored = TarvixSnapshot::IsMirrored(Final.GetScale3D());
        for (const std::array<int32_t, 3>& Triangle : Description->TriangleVertexInstances)
        {
            AppendUnweldedTriangle(Geometry, Final, bMirrored, Triangle, ReadCorner);
        }
    }
    Geometry.GeometrySource = Texts::StaticSource;
    return true;
}
} // namespace

EAdapter ChooseAdapter(const UPrimitiveComponent& Component)
{
    if (dynamic_cast<const ULandscapeComponent*>(&Component))
    {
        return EAdapter::Landscape;
    }
    if (dynamic_cast<const USkinnedMeshComponent*>(&Component))
    {
        return EAdapter::Skeletal;
    }
    if (dynamic_cast<const UStaticMeshComponent*>(&Component))
    {
        return EAdapter::Static;
    }
    return EAdapter::None;
}

bool ReadSurface(EAdapter Adapter, UPrimitiveComponent& Component, int32_t LODIndex,
                 FSurfaceGeometry& Geometry, FFailure& OutFailure)
{
    switch (Adapter)
    {
    case EAdapter::Landscape:
        return ReadLandscape(static_cast<ULandscapeComponent&>(Component), LODIndex, Geometry, OutFailure);
    case EAdapter::Skeletal:
        return ReadSkeletal(static_cast<USkinnedMeshComponent&>(Component), LODIndex, Geometry, OutFailure);
    case EAdapter::Static:
        return ReadStatic(static_cast<UStaticMeshComponent&>(Component), LODIndex, Geometry, OutFailure);
    default:
        return Fail(OutFailure, Texts::NoAdapter);
    }
}
} // namespace TarvixSurfaceAdapters
