#pragma once

// The render data of a static mesh, one FStaticMeshLODResources per LOD, as the mesh build makes it from the
// source models: a position buffer, a vertex buffer with the packed tangent Z and the texture coordinates
// (full or half precision) and a 16-bit or 32-bit index buffer. A mesh cooked without CPU access keeps its
// buffers on the GPU only: their CPU copies are dropped and GetAllowCPUAccess says so; readers must not read
// them then.

#include "core/Math/Float16.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"
#include "core/Math/Vector4.h"

#include <cstdint>
#include <memory>
#include <vector>

// Four signed 16-bit components: component = value / 32767 (high-precision tangents).
struct FPackedRGBA16N
{
    int16_t X = 0, Y = 0, Z = 0, W = 0;
};

// Four signed bytes: component = value / 127 (default-precision tangents).
struct FPackedNormal8
{
    int8_t X = 0, Y = 0, Z = 0, W = 0;
};

class FPositionVertexBuffer
{
  public:
    void Init(std::vector<FVector3f> InPositions) { Positions = std::move(InPositions); }
    uint32_t GetNumVertices() const { return static_cast<uint32_t>(Positions.size()); }
    const FVector3f& VertexPosition(uint32_t VertexIndex) const { return Positions[VertexIndex]; }
    bool GetAllowCPUAccess() const { return bCPUAccess; }
    // Drops the CPU copy, as an upload without CPU access does.
    void ReleaseCPUData();

  private:
    std::vector<FVector3f> Positions;
    bool bCPUAccess = true;
};

class FStaticMeshVertexBuffer
{
  public:
    // Packs the tangent Z (normal, with the bitangent sign in W) and the texture coordinates of every vertex.
    // UVs[channel][vertex]; every channel has NumVertices entries.
    void Init(const std::vector<FVector4f>& TangentZ, const std::vector<std::vector<FVector2f>>& UVs,
              bool bInHighPrecisionTangents, bool bInFullPrecisionUVs);

    uint32_t GetNumVertices() const { return NumVertices; }
    uint32_t GetNumTexCoords() const { return NumTexCoords; }
    bool GetUseHighPrecisionTangentBasis() const { return bHighPrecisionTangents; }
    bool GetUseFullPrecisionUVs() const { return bFullPrecisionUVs; }
    bool GetAllowCPUAccess() const { return bCPUAccess; }
    void ReleaseCPUData();

    // The stored words, in the buffer's precision (the other precision's list is empty).
    const FPackedRGBA16N& VertexTangentZHighPrecision(uint32_t VertexIndex) const
    {
        return TangentZHigh[VertexIndex];
    }
    const FPackedNormal8& VertexTangentZDefaultPrecision(uint32_t VertexIndex) const
    {
        return TangentZDefault[VertexIndex];
    }
    const FVector2f& VertexUVFullPrecision(uint32_t VertexIndex, uint32_t UVIndex) const
    {
        return UVsFull[static_cast<size_t>(VertexIndex) * NumTexCoords + UVIndex];
    }
    const FVector2DHalf& VertexUVHalfPrecision(uint32_t VertexIndex, uint32_t UVIndex) const
    {
        return UVsHalf[static_cast<size_t>(VertexIndex) * NumTexCoords + UVIndex];
    }

    // Sets the stored words of one vertex directly (the build packs them; tests write edge values).
    void SetVertexTangentZ(uint32_t VertexIndex, const FVector4f& TangentZ);

  private:
    uint32_t NumVertices = 0;
    uint32_t NumTexCoords = 0;
    bool bHighPrecisionTangents = false;
    bool bFullPrecisionUVs = false;
    bool bCPUAccess = true;
    std::vector<FPackedRGBA16N> TangentZHigh;
    std::vector<FPackedNormal8> TangentZDefault;
    std::vector<FVector2f> UVsFull;     // vertex-major: [vertex * channels + channel]
    std::vector<FVector2DHalf> UVsHalf; // the same, in half precision
};

// A read-only view of an index buffer's data in its stored width.
class FIndexArrayView
{
  public:
    FIndexArrayView() = default;
    FIndexArrayView(const void* InData, int32_t InNumIndices, bool bIn32Bit)
        : Data(InData), NumIndices(InNumIndices), b32Bit(bIn32Bit)
    {
    }
    int32_t Num() const { return NumIndices; }
    bool Is32Bit() const { return b32Bit; }
    const void* GetData() const { return Data; }
    uint32_t operator[](int32_t Index) const
    {
        return b32Bit ? static_cast<const uint32_t*>(Data)[Index] : static_cast<const uint16_t*>(Data)[Index];
    }

  private:
    const void* Data = nullptr;
    int32_t NumIndices = 0;
    bool b32Bit = false;
};

enum class EIndexBufferStride : uint8_t
{
    Force16Bit = 1,
    Force32Bit = 2,
    AutoDetect = 3, // 16-bit when every index fits, else 32-bit
};

class FRawStaticIndexBuffer
{
  public:
    // Stores the indices; Force16Bit with an index past 65535 stores them in 32 bits instead.
    void SetIndices(const std::vector<uint32_t>& Indices, EIndexBufferStride DesiredStride);
    int32_t GetNumIndices() const { return Num; }
    bool Is32Bit() const { return b32Bit; }
    // An empty view when the CPU copy is gone.
    FIndexArrayView GetArrayView() const;
    bool GetAllowCPUAccess() const { return bCPUAccess; }
    void ReleaseCPUData();

  private:
    std::vector<uint8_t> Bytes;
    int32_t Num = 0;
    bool b32Bit = false;
    bool bCPUAccess = true;
};

struct FStaticMeshVertexBuffers
{
    FPositionVertexBuffer PositionVertexBuffer;
    FStaticMeshVertexBuffer StaticMeshVertexBuffer;
};

struct FStaticMeshLODResources
{
    FStaticMeshVertexBuffers VertexBuffers;
    FRawStaticIndexBuffer IndexBuffer;

    int32_t GetNumVertices() const
    {
        return static_cast<int32_t>(VertexBuffers.PositionVertexBuffer.GetNumVertices());
    }
    int32_t GetNumTriangles() const { return IndexBuffer.GetNumIndices() / 3; }
    // Whether the buffers' CPU copies are there to be read.
    bool HasCPUData() const
    {
        return VertexBuffers.PositionVertexBuffer.GetAllowCPUAccess() &&
               VertexBuffers.StaticMeshVertexBuffer.GetAllowCPUAccess() && IndexBuffer.GetAllowCPUAccess();
    }
};

struct FStaticMeshRenderData
{
    std::vector<std::unique_ptr<FStaticMeshLODResources>> LODResources;
};

struct FMeshDescription;
struct FMeshBuildSettings;

namespace StaticMeshBuild
{
// Builds one LOD from a source model: one render vertex per vertex instance (positions times the build scale,
// the instance normal, or the area-weighted triangle normal when the description has none or the settings ask
// to recompute; normals follow the inverse of a non-uniform build scale), the triangles' instances as
// indices, 16-bit when they fit. Deterministic: the same description and settings give the same bytes.
void BuildLODResources(const FMeshDescription& Description, const FMeshBuildSettings& Settings,
                       FStaticMeshLODResources& OutLOD);
} // namespace StaticMeshBuild
