#pragma once

// The render-side data of a skeletal mesh: per LOD, one render vertex per imported vertex (reference-pose
// position, tangent frame, texture coordinates, colour, bone influences), 32-bit triangle indices and one
// render section per material. Built by the asset layer from imported files; read by CPU skinning.

#include "core/Math/Color.h"
#include "core/Math/Vector.h"
#include "core/Math/Vector2D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

inline constexpr int32_t MAX_TEXCOORDS = 4;
inline constexpr int32_t MAX_TOTAL_INFLUENCES = 8;

// A unit vector in signed bytes: component = value / 127. W of a TangentZ is the sign of the bitangent.
struct FPackedNormal
{
    int8_t X = 0, Y = 0, Z = 127, W = 127;

    FPackedNormal() = default;
    FPackedNormal(int8_t InX, int8_t InY, int8_t InZ, int8_t InW = 127) : X(InX), Y(InY), Z(InZ), W(InW) {}
    // Rounds each component of V (expected within [-1, 1]) to the nearest byte.
    explicit FPackedNormal(const FVector3f& V, int8_t InW = 127);
    FVector3f ToFVector3f() const { return FVector3f(X / 127.0f, Y / 127.0f, Z / 127.0f); }
};

// A vertex as CPU skinning gives it: in component space, in the current pose.
struct FFinalSkinVertex
{
    FVector3f Position;
    FPackedNormal TangentX;
    FPackedNormal TangentZ; // the normal
    FVector2f TextureCoordinates[MAX_TEXCOORDS];
};

// A range of the index buffer drawn with one material slot.
struct FSkelMeshRenderSection
{
    uint16_t MaterialIndex = 0;
    uint32_t BaseIndex = 0; // first index (3 per triangle)
    uint32_t NumTriangles = 0;
    bool bDisabled = false;
};

// Vertex colours; empty when the source file has none.
struct FColorVertexBuffer
{
    std::vector<FColor> Colors;

    uint32_t GetNumVertices() const { return static_cast<uint32_t>(Colors.size()); }
    // White out of range.
    FColor VertexColor(uint32_t VertexIndex) const
    {
        return VertexIndex < Colors.size() ? Colors[VertexIndex] : FColor(255, 255, 255, 255);
    }
};

struct FMultiSizeIndexContainer
{
    std::vector<uint32_t> Indices;

    void GetIndexBuffer(std::vector<uint32_t>& Out) const { Out = Indices; }
    // Whether the LOD has an index buffer, its length and one index.
    bool IsIndexBufferValid() const { return !Indices.empty(); }
    int32_t GetNumIndices() const { return static_cast<int32_t>(Indices.size()); }
    uint32_t GetIndex(int32_t Index) const { return Indices[static_cast<size_t>(Index)]; }
};

// The bones that move a vertex and how much, strongest first; unused slots weigh 0, weights add up to 1.
struct FSkinWeightInfo
{
    std::array<uint16_t, MAX_TOTAL_INFLUENCES> InfluenceBones{};
    std::array<float, MAX_TOTAL_INFLUENCES> InfluenceWeights{};
};

struct FSkeletalMeshLODRenderData
{
    // Guards the vertex arrays (and so the vertex count) for readers on other threads: they hold it while
    // they read. Nothing here takes it, so a reader may call GetNumVertices under it.
    mutable std::mutex CriticalSection;

    // Reference-pose vertices, all of one length.
    std::vector<FVector3f> Positions;
    std::vector<FVector3f> TangentX;
    std::vector<FVector3f> TangentZ;               // normals
    std::vector<std::vector<FVector2f>> TexCoords; // [channel][vertex], at most MAX_TEXCOORDS channels
    std::vector<FSkinWeightInfo> SkinWeights;

    FColorVertexBuffer ColorVertexBuffer;
    FMultiSizeIndexContainer MultiSizeIndexContainer;
    std::vector<FSkelMeshRenderSection> RenderSections;

    uint32_t GetNumVertices() const { return static_cast<uint32_t>(Positions.size()); }
    uint32_t GetNumTexCoords() const { return static_cast<uint32_t>(TexCoords.size()); }
};

struct FSkeletalMeshRenderData
{
    std::vector<std::unique_ptr<FSkeletalMeshLODRenderData>> LODRenderData;
};
