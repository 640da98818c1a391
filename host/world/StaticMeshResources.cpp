#include "world/StaticMeshResources.h"

#include "world/MeshDescription.h"
#include "world/StaticMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
template <typename T> void FreeAll(std::vector<T>& Values)
{
    std::vector<T>().swap(Values);
}

// Rounds V (clamped to [-1, 1]) to the nearest step of 1 / Max.
template <typename TInt> TInt PackUnit(float V, float Max)
{
    const float Clamped = std::clamp(std::isfinite(V) ? V : 0.0f, -1.0f, 1.0f);
    return static_cast<TInt>(std::lround(Clamped * Max));
}
} // namespace

void FPositionVertexBuffer::ReleaseCPUData()
{
    FreeAll(Positions);
    bCPUAccess = false;
}

void FStaticMeshVertexBuffer::Init(const std::vector<FVector4f>& TangentZ,
                                   const std::vector<std::vector<FVector2f>>& UVs,
                                   bool bInHighPrecisionTangents, bool bInFullPrecisionUVs)
{
    NumVertices = static_cast<uint32_t>(TangentZ.size());
    NumTexCoords = static_cast<uint32_t>(UVs.size());
    bHighPrecisionTangents = bInHighPrecisionTangents;
    bFullPrecisionUVs = bInFullPrecisionUVs;
    bCPUAccess = true;
    TangentZHigh.assign(bHighPrecisionTangents ? NumVertices : 0, FPackedRGBA16N{});
    TangentZDefault.assign(bHighPrecisionTangents ? 0 : NumVertices, FPackedNormal8{});
    for (uint32_t Vertex = 0; Vertex < NumVertices; ++Vertex)
    {
        SetVertexTangentZ(Vertex, TangentZ[Vertex]);
    }
    const size_t NumUVs = static_cast<size_t>(NumVertices) * NumTexCoords;
    UVsFull.assign(bFullPrecisionUVs ? NumUVs : 0, FVector2f());
    UVsHalf.assign(bFullPrecisionUVs ? 0 : NumUVs, FVector2DHalf{});
    for (uint32_t Vertex = 0; Vertex < NumVertices; ++Vertex)
    {
        for (uint32_t Channel = 0; Channel < NumTexCoords; ++Channel)
        {
            const FVector2f& UV = UVs[Channel][Vertex];
            const size_t Slot = static_cast<size_t>(Vertex) * NumTexCoords + Channel;
            if (bFullPrecisionUVs)
            {
                UVsFull[Slot] = UV;
            }
            else
            {
                UVsHalf[Slot] = FVector2DHalf{FFloat16(UV.X), FFloat16(UV.Y)};
            }
        }
    }
}

void FStaticMeshVertexBuffer::SetVertexTangentZ(uint32_t VertexIndex, const FVector4f& TangentZ)
{
    if (bHighPrecisionTangents)
    {
        TangentZHigh[VertexIndex] =
            FPackedRGBA16N{PackUnit<int16_t>(TangentZ.X, 32767.0f), PackUnit<int16_t>(TangentZ.Y, 32767.0f),
                           PackUnit<int16_t>(TangentZ.Z, 32767.0f), PackUnit<int16_t>(TangentZ.W, 32767.0f)};
    }
    else
    {
        TangentZDefault[VertexIndex] =
            FPackedNormal8{PackUnit<int8_t>(TangentZ.X, 127.0f), PackUnit<int8_t>(TangentZ.Y, 127.0f),
                           PackUnit<int8_t>(TangentZ.Z, 127.0f), PackUnit<int8_t>(TangentZ.W, 127.0f)};
    }
}

void FStaticMeshVertexBuffer::ReleaseCPUData()
{
    FreeAll(TangentZHigh);
    FreeAll(TangentZDefault);
    FreeAll(UVsFull);
    FreeAll(UVsHalf);
    bCPUAccess = false;
}

void FRawStaticIndexBuffer::SetIndices(const std::vector<uint32_t>& Indices, EIndexBufferStride DesiredStride)
{
    const uint32_t Largest = Indices.empty() ? 0 : *std::max_element(Indices.begin(), Indices.end());
    const bool bFits16 = Largest <= std::numeric_limits<uint16_t>::max();
    b32Bit = DesiredStride == EIndexBufferStride::Force32Bit || !bFits16;
    Num = static_cast<int32_t>(Indices.size());
    bCPUAccess = true;
    Bytes.assign(Indices.size() * (b32Bit ? 4 : 2), 0);
    if (b32Bit)
    {
        std::memcpy(Bytes.data(), Indices.data(), Bytes.size());
        return;
    }
    for (size_t Index = 0; Index < Indices.size(); ++Index)
    {
        const uint16_t Narrow = static_cast<uint16_t>(Indices[Index]);
        std::memcpy(Bytes.data() + Index * 2, &Narrow, 2);
    }
}

FIndexArrayView FRawStaticIndexBuffer::GetArrayView() const
{
    return bCPUAccess ? FIndexArrayView(Bytes.data(), Num, b32Bit) : FIndexArrayView();
}

void FRawStaticIndexBuffer::ReleaseCPUData()
{
    FreeAll(Bytes);
    bCPUAccess = false;
}

namespace StaticMeshBuild
{
void BuildLODResources(const FMeshDescription& Description, const FMeshBuildSettings& Settings,
                       FStaticMeshLODResources& OutLOD)
{
    const FVector3f Scale(Settings.BuildScale3D);
    const size_t NumInstances = Description.VertexInstanceVertices.size();
    auto PositionOf = [&](int32_t Vertex)
    {
        return Vertex >= 0 && Vertex < Description.NumVertices()
                   ? Description.VertexPositions[static_cast<size_t>(Vertex)] * Scale
                   : FVector3f::ZeroVector;
    };

    std::vector<FVector3f> Positions(NumInstances);
    for (size_t Instance = 0; Instance < NumInstances; ++Instance)
    {
        Positions[Instance] = PositionOf(Description.VertexInstanceVertices[Instance]);
    }

    // Normals: the instances' own (through the inverse of the build scale), or smooth per-vertex normals made
    // from the scaled triangles, weighted by their area.
    std::vector<FVector3f> Normals(NumInstances, FVector3f::ZeroVector);
    if (Description.HasVertexInstanceNormals() && !Settings.bRecomputeNormals)
    {
        auto Divide = [](float N, float S) { return S != 0.0f ? N / S : 0.0f; };
        for (size_t Instance = 0; Instance < NumInstances; ++Instance)
        {
            const FVector3f& N = Description.VertexInstanceNormals[Instance];
            Normals[Instance] =
                FVector3f(Divide(N.X, Scale.X), Divide(N.Y, Scale.Y), Divide(N.Z, Scale.Z)).GetSafeNormal();
        }
    }
    else
    {
        std::vector<FVector3f> VertexNormals(Description.VertexPositions.size(), FVector3f::ZeroVector);
        for (const std::array<int32_t, 3>& Triangle : Description.TriangleVertexInstances)
        {
            std::array<int32_t, 3> Vertices{};
            for (size_t Corner = 0; Corner < 3; ++Corner)
            {
                Vertices[Corner] = Description.VertexInstanceVertices[static_cast<size_t>(Triangle[Corner])];
            }
            const FVector3f P0 = PositionOf(Vertices[0]);
            const FVector3f Face = (PositionOf(Vertices[2]) - P0) ^ (PositionOf(Vertices[1]) - P0);
            for (int32_t Vertex : Vertices)
            {
                if (Vertex >= 0 && Vertex < Description.NumVertices())
                {
                    VertexNormals[static_cast<size_t>(Vertex)] += Face;
                }
            }
        }
        for (size_t Instance = 0; Instance < NumInstances; ++Instance)
        {
            const int32_t Vertex = Description.VertexInstanceVertices[Instance];
            if (Vertex >= 0 && Vertex < Description.NumVertices())
            {
                Normals[Instance] = VertexNormals[static_cast<size_t>(Vertex)].GetSafeNormal();
            }
        }
    }
    std::vector<FVector4f> TangentZ(NumInstances);
    for (size_t Instance = 0; Instance < NumInstances; ++Instance)
    {
        TangentZ[Instance] = FVector4f(Normals[Instance].X, Normals[Instance].Y, Normals[Instance].Z, 1.0f);
    }

    std::vector<std::vector<FVector2f>> UVs(Description.VertexInstanceUVs.size());
    for (size_t Channel = 0; Channel < UVs.size(); ++Channel)
    {
        UVs[Channel] = Description.VertexInstanceUVs[Channel];
        UVs[Channel].resize(NumInstances, FVector2f());
    }

    std::vector<uint32_t> Indices;
    Indices.reserve(Description.TriangleVertexInstances.size() * 3);
    for (const std::array<int32_t, 3>& Triangle : Description.TriangleVertexInstances)
    {
        for (int32_t Instance : Triangle)
        {
            Indices.push_back(static_cast<uint32_t>(Instance));
        }
    }

    OutLOD.VertexBuffers.PositionVertexBuffer.Init(std::move(Positions));
    OutLOD.VertexBuffers.StaticMeshVertexBuffer.Init(TangentZ, UVs, Settings.bUseHighPrecisionTangentBasis,
                                                     Settings.bUseFullPrecisionUVs);
    OutLOD.IndexBuffer.SetIndices(Indices, EIndexBufferStride::AutoDetect);
}
} // namespace StaticMeshBuild
