#include "Mesh2PointsGeometry.h"

#include "Mesh2PointsWorldRules.h"

#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshComponent.h"
#include "world/StaticMeshResources.h"

namespace Mesh2PointsGeometry
{
namespace
{
using namespace Mesh2PointsWorldRules;

void EmptyOutputs(std::vector<FVector>& Vertices, std::vector<int32_t>& Indices,
                  std::vector<FVector>& Normals, std::vector<FVector2D>& UVs)
{
    Vertices.clear();
    Indices.clear();
    Normals.clear();
    UVs.clear();
}

FVector DecodeTangentZ(const FStaticMeshVertexBuffer& Buffer, uint32_t Vertex)
{
    if (Buffer.GetUseHighPrecisionTangentBasis())
    {
        const FPackedRGBA16N& Packed = Buffer.VertexTangentZHighPrecision(Vertex);
        return FVector(DecodeNormal16(Packed.X), DecodeNormal16(Packed.Y), DecodeNormal16(Packed.Z));
    }
    const FPackedNormal8& Packed = Buffer.VertexTangentZDefaultPrecision(Vertex);
    return FVector(DecodeNormal8(Packed.X), DecodeNormal8(Packed.Y), DecodeNormal8(Packed.Z));
}

FVector2D DecodeUV0(const FStaticMeshVertexBuffer& Buffer, uint32_t Vertex)
{
    if (Buffer.GetNumTexCoords() == 0)
    {
        return FVector2D(0.0, 0.0);
    }
    if (Buffer.GetUseFullPrecisionUVs())
    {
        const FVector2f& UV = Buffer.VertexUVFullPrecision(Vertex, 0);
        return FVector2D(static_cast<double>(UV.X), static_cast<double>(UV.Y));
    }
    const FVector2DHalf& UV = Buffer.VertexUVHalfPrecision(Vertex, 0);
    return FVector2D(DecodeHalf(UV.X), DecodeHalf(UV.Y));
}
} // namespace

bool ExtractSkeletalMeshWorldGeometry(USkeletalMeshComponent* SkeletalMeshComp, int32_t LODIndex,
                                      std::vector<FVector>& OutWorldVerticesCm,
                                      std::vector<int32_t>& OutTriangleIndices,
                                      std::vector<FVector>& OutWorldNormals, std::vector<FVector2D>& OutUVs)
{
    EmptyOutputs(OutWorldVerticesCm, OutTriangleIndices, OutWorldNormals, OutUVs);
    if (!SkeletalMeshComp || !SkeletalMeshComp->GetSkeletalMeshAsset())
    {
        return false;
    }
    const FSkeletalMeshRenderData* RenderData = SkeletalMeshComp->GetSkeletalMeshRenderData();
    if (!RenderData || RenderData->LODRenderData.empty())
    {
        return false;
    }
    const int32_t LOD = ClampLOD(LODIndex, static_cast<int32_t>(RenderData->LODRenderData.size()));
    std::vector<FFinalSkinVertex> Skinned;
    SkeletalMeshComp->GetCPUSkinnedVertices(Skinned, LOD);
    if (Skinned.empty())
    {
        return false;
    }

    const FTransform ComponentToWorld = SkeletalMeshComp->GetComponentTransform();
    OutWorldVerticesCm.resize(Skinned.size());
    OutWorldNormals.resize(Skinned.size());
    OutUVs.resize(Skinned.size());
    for (size_t Vertex = 0; Vertex < Skinned.size(); ++Vertex)
    {
        const FFinalSkinVertex& Source = Skinned[Vertex];
        OutWorldVerticesCm[Vertex] = WorldPosition(ComponentToWorld, FVector(Source.Position));
        const FPackedNormal& TangentZ = Source.TangentZ;
        OutWorldNormals[Vertex] =
            WorldNormal(ComponentToWorld, FVector(DecodeNormal8(TangentZ.X), DecodeNormal8(TangentZ.Y),
                                                  DecodeNormal8(TangentZ.Z)));
        OutUVs[Vertex] = FVector2D(static_cast<double>(Source.TextureCoordinates[0].X),
                                   static_cast<double>(Source.TextureCoordinates[0].Y));
    }

    const FSkeletalMeshLODRenderData* LODData = RenderData->LODRenderData[static_cast<size_t>(LOD)].get();
    if (LODData && LODData->MultiSizeIndexContainer.IsIndexBufferValid())
    {
        const FMultiSizeIndexContainer& Indices = LODData->MultiSizeIndexContainer;
        OutTriangleIndices.resize(static_cast<size_t>(Indices.GetNumIndices()));
        for (int32_t Index = 0; Index < Indices.GetNumIndices(); ++Index)
        {
            OutTriangleIndices[static_cast<size_t>(Index)] = static_cast<int32_t>(Indices.GetIndex(Index));
        }
    }
    return HasTriangles(OutTriangleIndices.size());
}

bool ExtractStaticMeshWorldGeometry(UStaticMeshComponent* StaticMeshComp, int32_t LODIndex,
                                    std::vector<FVector>& OutWorldVerticesCm,
                                    std::vector<int32_t>& OutTriangleIndices,
                                    std::vector<FVector>& OutWorldNormals, std::vector<FVector2D>& OutUVs)
{
    EmptyOutputs(OutWorldVerticesCm, OutTriangleIndices, OutWorldNormals, OutUVs);
    const UStaticMesh* Mesh = StaticMeshComp ? StaticMeshComp->GetStaticMesh() : nullptr;
    const FStaticMeshRenderData* RenderData = Mesh ? Mesh->GetRenderData() : nullptr;
    if (!RenderData || RenderData->LODResources.empty())
    {
        return false;
    }
    const int32_t LOD = ClampLOD(LODIndex, static_cast<int32_t>(RenderData->LODResources.size()));
    const FStaticMeshLODResources& Resources = *RenderData->LODResources[static_cast<size_t>(LOD)];
    const int32_t NumVertices = Resources.GetNumVertices();
    const FPositionVertexBuffer& Positions = Resources.VertexBuffers.PositionVertexBuffer;
    const FStaticMeshVertexBuffer& Vertices = Resources.VertexBuffers.StaticMeshVertexBuffer;
    // A LOD kept only on the GPU is refused, never read; so is a vertex buffer shorter than the positions.
    if (!Resources.HasCPUData() || NumVertices <= 0 ||
        Vertices.GetNumVertices() != static_cast<uint32_t>(NumVertices))
    {
        return false;
    }

    const FTransform ComponentToWorld = StaticMeshComp->GetComponentTransform();
    const size_t Count = static_cast<size_t>(NumVertices);
    OutWorldVerticesCm.resize(Count);
    OutWorldNormals.resize(Count);
    OutUVs.resize(Count);
    for (uint32_t Vertex = 0; Vertex < static_cast<uint32_t>(NumVertices); ++Vertex)
    {
        OutWorldVerticesCm[Vertex] =
            WorldPosition(ComponentToWorld, FVector(Positions.VertexPosition(Vertex)));
        OutWorldNormals[Vertex] = WorldNormal(ComponentToWorld, DecodeTangentZ(Vertices, Vertex));
        OutUVs[Vertex] = DecodeUV0(Vertices, Vertex);
    }

    const FIndexArrayView Indices = Resources.IndexBuffer.GetArrayView();
    OutTriangleIndices.resize(static_cast<size_t>(Indices.Num()));
    for (int32_t Index = 0; Index < Indices.Num(); ++Index)
    {
        // 16-bit indices widen without sign; 32-bit ones are kept as they are.
        OutTriangleIndices[static_cast<size_t>(Index)] = static_cast<int32_t>(Indices[Index]);
    }
    return HasTriangles(OutTriangleIndices.size());
}
} // namespace Mesh2PointsGeometry
