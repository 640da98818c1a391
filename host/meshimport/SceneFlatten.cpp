#include "meshimport/SceneFlatten.h"
#include "meshimport/SceneRead.h"

#include "meshimport/LargeBuffer.h"

#include <assimp/scene.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr uint32_t NoIndex = std::numeric_limits<uint32_t>::max();
constexpr uint32_t MaxNodeDepth = 1024;

std::string NodeLabel(const aiNode& Node)
{
    return Node.mName.length > 0 ? "node '" + std::string(Node.mName.C_Str()) + "'" : "an unnamed node";
}

// True when no float in [Data, Data + Count) is NaN or infinite (all exponent bits set).
bool AllFinite(const float* Data, size_t Count)
{
    uint32_t Bad = 0;
    for (size_t I = 0; I < Count; ++I)
    {
        Bad |= static_cast<uint32_t>((std::bit_cast<uint32_t>(Data[I]) & 0x7F800000u) == 0x7F800000u);
    }
    return Bad == 0;
}

template <typename TValue>
bool CheckFinite(const TValue* Values, uint32_t Count, uint32_t Width, const char* What, const aiMesh& Mesh,
                 uint32_t MeshIndex, std::string& OutError)
{
    static_assert(sizeof(TValue) % sizeof(float) == 0);
    const float* Floats = reinterpret_cast<const float*>(Values);
    constexpr size_t Stride = sizeof(TValue) / sizeof(float);
    if (Values == nullptr || AllFinite(Floats, size_t(Count) * Stride))
    {
        return true;
    }
    for (uint32_t V = 0; V < Count; ++V)
    {
        const float* Row = Floats + size_t(V) * Stride;
        if (!AllFinite(Row, Width))
        {
            std::string Numbers;
            for (uint32_t C = 0; C < Width; ++C)
            {
                char Number[32];
                std::snprintf(Number, sizeof(Number), "%s%g", C ? ", " : "", Row[C]);
                Numbers += Number;
            }
            OutError = SceneMeshLabel(Mesh, MeshIndex) + ": the " + What + " of vertex " + std::to_string(V) +
                       " is not a finite number (" + Numbers + ")";
            return false;
        }
    }
    return true;
}

// What a mesh lacks that its counts promise, or null.
const char* MissingArray(const aiMesh& Mesh)
{
    if (Mesh.mNumVertices > 0 && Mesh.mVertices == nullptr)
    {
        return "it has vertices but no positions";
    }
    if (Mesh.mNumFaces > 0 && Mesh.mFaces == nullptr)
    {
        return "it has faces but no face list";
    }
    return nullptr;
}

// Editor = Linear * Source + Translation; normals through the cofactor matrix (the inverse transpose
// times |determinant|, normalised afterwards).
struct FPlacementTransform
{
    float Linear[3][3];
    float Translation[3];
    float NormalMatrix[3][3];
    bool bMirrors = false;
};

bool MakePlacementTransform(const FAxisMapping& Axes, const aiMatrix4x4& Node, FPlacementTransform& Out)
{
    const float N[3][4] = {{Node.a1, Node.a2, Node.a3, Node.a4},
                           {Node.b1, Node.b2, Node.b3, Node.b4},
                           {Node.c1, Node.c2, Node.c3, Node.c4}};
    float F[3][4];
    for (int R = 0; R < 3; ++R)
    {
        for (int C = 0; C < 4; ++C)
        {
            F[R][C] = Axes.M[R][0] * N[0][C] + Axes.M[R][1] * N[1][C] + Axes.M[R][2] * N[2][C];
        }
    }
    if (!AllFinite(&F[0][0], 12))
    {
        return false;
    }
    for (int R = 0; R < 3; ++R)
    {
        for (int C = 0; C < 3; ++C)
        {
            Out.Linear[R][C] = F[R][C];
        }
        Out.Translation[R] = F[R][3];
    }
    const auto& M = Out.Linear;
    float Cof[3][3] = {
        {M[1][1] * M[2][2] - M[1][2] * M[2][1], M[1][2] * M[2][0] - M[1][0] * M[2][2],
         M[1][0] * M[2][1] - M[1][1] * M[2][0]},
        {M[0][2] * M[2][1] - M[0][1] * M[2][2], M[0][0] * M[2][2] - M[0][2] * M[2][0],
         M[0][1] * M[2][0] - M[0][0] * M[2][1]},
        {M[0][1] * M[1][2] - M[0][2] * M[1][1], M[0][2] * M[1][0] - M[0][0] * M[1][2],
         M[0][0] * M[1][1] - M[0][1] * M[1][0]},
    };
    const float Determinant = M[0][0] * Cof[0][0] + M[0][1] * Cof[0][1] + M[0][2] * Cof[0][2];
    Out.bMirrors = Determinant < 0.0f;
    const float Sign = Out.bMirrors ? -1.0f : 1.0f;
    for (int R = 0; R < 3; ++R)
    {
        for (int C = 0; C < 3; ++C)
        {
            Out.NormalMatrix[R][C] = Sign * Cof[R][C];
        }
    }
    return true;
}

// One mesh placed by one node.
struct FPlacement
{
    uint32_t MeshIndex = 0;
    uint32_t MaterialIndex = 0;
    FPlacementTransform Transform;
};

// Open-addressing table that gives corners at bit-identical places one position index. Slots keep
// a tag (the hash's high half) beside the index, so a probe rarely has to look at Positions; callers
// hash a batch first and prefetch slots ahead of the inserts.
class FPositionWelder
{
  public:
    FPositionWelder(std::vector<FImportedVector3>& InPositions, size_t MaxPositions) : Positions(InPositions)
    {
        size_t Capacity = 16;
        while (Capacity < MaxPositions * 2)
        {
            Capacity *= 2;
        }
        LargeBuffer::Reserve(Slots, Capacity);
        Slots.assign(Capacity, FSlot{0, NoIndex});
        Mask = Capacity - 1;
        LargeBuffer::Reserve(Positions, MaxPositions);
    }

    // P must have been through Canonical.
    static uint64_t Hash(const FImportedVector3& P)
    {
        // All bits of all three coordinates reach the low bits that pick the slot.
        uint64_t H = (uint64_t(std::bit_cast<uint32_t>(P.X)) << 32 | std::bit_cast<uint32_t>(P.Y)) ^
                     (uint64_t(std::bit_cast<uint32_t>(P.Z)) * 0x9E3779B97F4A7C15ull);
        H ^= H >> 33;
        H *= 0xFF51AFD7ED558CCDull;
        H ^= H >> 33;
        H *= 0xC4CEB9FE1A85EC53ull;
        H ^= H >> 33;
        return H;
    }

    // Adding zero turns -0 into +0, so both weld.
    static FImportedVector3 Canonical(float X, float Y, float Z) { return {X + 0.0f, Y + 0.0f, Z + 0.0f}; }

    void Prefetch(uint64_t H) const { __builtin_prefetch(&Slots[H & Mask]); }

    uint32_t Add(const FImportedVector3& P, uint64_t H)
    {
        const uint32_t Tag = static_cast<uint32_t>(H >> 32);
        for (size_t Slot = size_t(H) & Mask;; Slot = (Slot + 1) & Mask)
        {
            FSlot& Entry = Slots[Slot];
            if (Entry.Index == NoIndex)
            {
                Entry = {Tag, static_cast<uint32_t>(Positions.size())};
                Positions.push_back(P);
                return Entry.Index;
            }
            if (Entry.Tag == Tag)
            {
                const FImportedVector3& Q = Positions[Entry.Index];
                if (std::bit_cast<uint32_t>(P.X) == std::bit_cast<uint32_t>(Q.X) &&
                    std::bit_cast<uint32_t>(P.Y) == std::bit_cast<uint32_t>(Q.Y) &&
                    std::bit_cast<uint32_t>(P.Z) == std::bit_cast<uint32_t>(Q.Z))
                {
                    return Entry.Index;
                }
            }
        }
    }

  private:
    struct FSlot
    {
        uint32_t Tag;
        uint32_t Index;
    };
    std::vector<FImportedVector3>& Positions;
    std::vector<FSlot> Slots;
    size_t Mask = 0;
};

// Appends one placement's triangles, corners offset by Base, marking the vertices they use in Used
// (which must hold a zero per vertex). Returns how many vertices are used, or NoIndex with OutProblem
// set when a face is malformed.
uint32_t AppendTriangles(const aiMesh& Mesh, bool bMirrors, uint32_t Base, std::vector<uint8_t>& Used,
                         std::vector<uint32_t>& Triangles, const char*& OutProblem)
{
    // A mirror reverses the corner order; swapping the last two corners restores it.
    const int Second = bMirrors ? 2 : 1;
    const int Third = bMirrors ? 1 : 2;
    uint32_t UsedCount = 0;
    for (uint32_t F = 0; F < Mesh.mNumFaces; ++F)
    {
        const aiFace& Face = Mesh.mFaces[F];
        if (Face.mNumIndices != 3)
        {
            continue;
        }
        if (Face.mIndices == nullptr)
        {
            OutProblem = "a triangle has no corner list";
            return NoIndex;
        }
        const uint32_t Corners[3] = {Face.mIndices[0], Face.mIndices[Second], Face.mIndices[Third]};
        for (uint32_t Corner : Corners)
        {
            if (Corner >= Mesh.mNumVertices)
            {
                OutProblem = "a triangle has a vertex index out of range";
                return NoIndex;
            }
            UsedCount += Used[Corner] ^ 1u;
            Used[Corner] = 1;
            Triangles.push_back(Base + Corner);
        }
    }
    return UsedCount;
}

// Appends one placement's vertex instances, in vertex order. Map gives a vertex's offset from the
// placement's first instance, or NoIndex for a vertex no triangle uses. Colours are appended when
// bWithColors (white for a mesh without). Returns false if a position overflows under the transform.
template <typename TMap>
bool AppendInstances(const aiMesh& Mesh, const FPlacementTransform& T, TMap Map, bool bWithColors,
                     FPositionWelder& Welder, FImportedMesh& Out)
{
    const uint32_t Count = Mesh.mNumVertices;
    const auto& L = T.Linear;

    // Positions in chunks: transform and hash a chunk, then weld it with the slots prefetched ahead.
    constexpr uint32_t Chunk = 1024;
    constexpr uint32_t PrefetchDistance = 16;
    FImportedVector3 Transformed[Chunk];
    uint64_t Hashes[Chunk];
    uint32_t Overflow = 0;
    for (uint32_t First = 0; First < Count; First += Chunk)
    {
        const uint32_t Last = std::min(Count, First + Chunk);
        uint32_t Pending = 0;
        for (uint32_t V = First; V < Last; ++V)
        {
            if (Map(V) == NoIndex)
            {
                continue;
            }
            const aiVector3D& P = Mesh.mVertices[V];
            const FImportedVector3 Q =
                FPositionWelder::Canonical(L[0][0] * P.x + L[0][1] * P.y + L[0][2] * P.z + T.Translation[0],
                                           L[1][0] * P.x + L[1][1] * P.y + L[1][2] * P.z + T.Translation[1],
                                           L[2][0] * P.x + L[2][1] * P.y + L[2][2] * P.z + T.Translation[2]);
            Overflow |= !std::isfinite(Q.X) | !std::isfinite(Q.Y) | !std::isfinite(Q.Z);
            Transformed[Pending] = Q;
            Hashes[Pending] = FPositionWelder::Hash(Q);
            ++Pending;
        }
        for (uint32_t I = 0; I < std::min(Pending, PrefetchDistance); ++I)
        {
            Welder.Prefetch(Hashes[I]);
        }
        for (uint32_t I = 0; I < Pending; ++I)
        {
            if (I + PrefetchDistance < Pending)
            {
                Welder.Prefetch(Hashes[I + PrefetchDistance]);
            }
            Out.InstancePositions.push_back(Welder.Add(Transformed[I], Hashes[I]));
        }
    }
    if (Overflow)
    {
        return false;
    }

    const size_t Added = Out.InstancePositions.size() - Out.InstanceNormals.size();
    if (Mesh.mNormals != nullptr)
    {
        const auto& NM = T.NormalMatrix;
        for (uint32_t V = 0; V < Count; ++V)
        {
            if (Map(V) == NoIndex)
            {
                continue;
            }
            const aiVector3D& N = Mesh.mNormals[V];
            const float X = NM[0][0] * N.x + NM[0][1] * N.y + NM[0][2] * N.z;
            const float Y = NM[1][0] * N.x + NM[1][1] * N.y + NM[1][2] * N.z;
            const float Z = NM[2][0] * N.x + NM[2][1] * N.y + NM[2][2] * N.z;
            const float LengthSquared = X * X + Y * Y + Z * Z;
            // Degenerate triangles leave generated normals NaN or zero: those stay zero.
            const float Scale = (LengthSquared > 0.0f && std::isfinite(LengthSquared))
                                    ? 1.0f / std::sqrt(LengthSquared)
                                    : 0.0f;
            Out.InstanceNormals.push_back({X * Scale, Y * Scale, Z * Scale});
        }
    }
    else
    {
        Out.InstanceNormals.resize(Out.InstanceNormals.size() + Added);
    }

    for (uint32_t Channel = 0; Channel < Out.InstanceUVs.size(); ++Channel)
    {
        std::vector<FImportedVector2>& Dest = Out.InstanceUVs[Channel];
        const aiVector3D* UVs =
            Channel < AI_MAX_NUMBER_OF_TEXTURECOORDS ? Mesh.mTextureCoords[Channel] : nullptr;
        if (UVs == nullptr)
        {
            Dest.resize(Dest.size() + Added);
            continue;
        }
        for (uint32_t V = 0; V < Count; ++V)
        {
            if (Map(V) != NoIndex)
            {
                Dest.push_back({UVs[V].x, UVs[V].y});
            }
        }
    }

    if (bWithColors)
    {
        const aiColor4D* Colors = Mesh.mColors[0];
        if (Colors == nullptr)
        {
            Out.InstanceColors.resize(Out.InstanceColors.size() + Added);
        }
        else
        {
            for (uint32_t V = 0; V < Count; ++V)
            {
                if (Map(V) != NoIndex)
                {
                    Out.InstanceColors.push_back({Colors[V].r, Colors[V].g, Colors[V].b, Colors[V].a});
                }
            }
        }
    }
    return true;
}

} // namespace

bool CheckSceneValuesFinite(const aiScene& Scene, std::string& OutError)
{
    for (uint32_t M = 0; M < Scene.mNumMeshes; ++M)
    {
        const aiMesh* Mesh = Scene.mMeshes[M];
        if (Mesh == nullptr)
        {
            continue;
        }
        const uint32_t Count = Mesh->mNumVertices;
        if (!CheckFinite(Mesh->mVertices, Count, 3, "position", *Mesh, M, OutError) ||
            !CheckFinite(Mesh->mNormals, Count, 3, "normal", *Mesh, M, OutError))
        {
            return false;
        }
        for (uint32_t C = 0; C < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++C)
        {
            if (!CheckFinite(Mesh->mTextureCoords[C], Count, 2, "texture coordinate", *Mesh, M, OutError))
            {
                return false;
            }
        }
        for (uint32_t C = 0; C < AI_MAX_NUMBER_OF_COLOR_SETS; ++C)
        {
            if (!CheckFinite(Mesh->mColors[C], Count, 4, "colour", *Mesh, M, OutError))
            {
                return false;
            }
        }
    }
    return true;
}

bool FlattenScene(const aiScene& Scene, const FAxisMapping& Axes, uint64_t MaxTriangles, FImportedMesh& Out,
                  std::string& OutError)
{
    if (Scene.mRootNode == nullptr)
    {
        OutError = "the file has no scene hierarchy";
        return false;
    }

    // Walk the hierarchy depth first, in file order, accumulating transforms. The reader hands over a
    // tree, but the depth limit keeps a malformed one from running away.
    std::vector<FPlacement> Placements;
    uint32_t PlacedOtherPrimitives = 0;
    struct FPending
    {
        const aiNode* Node;
        aiMatrix4x4 Parent;
        uint32_t Depth;
    };
    std::vector<FPending> Stack{{Scene.mRootNode, aiMatrix4x4(), 0}};
    while (!Stack.empty())
    {
        const FPending Pending = Stack.back();
        Stack.pop_back();
        const aiNode& Node = *Pending.Node;
        if (Pending.Depth > MaxNodeDepth)
        {
            OutError = "the node hierarchy is deeper than " + std::to_string(MaxNodeDepth) + " levels";
            return false;
        }
        const aiMatrix4x4 Global = Pending.Parent * Node.mTransformation;
        for (uint32_t K = 0; K < Node.mNumMeshes; ++K)
        {
            const uint32_t MeshIndex = Node.mMeshes[K];
            if (MeshIndex >= Scene.mNumMeshes || Scene.mMeshes[MeshIndex] == nullptr)
            {
                OutError = NodeLabel(Node) + " refers to mesh " + std::to_string(MeshIndex) +
                           ", which does not exist";
                return false;
            }
            const aiMesh& Mesh = *Scene.mMeshes[MeshIndex];
            if (const char* Missing = MissingArray(Mesh))
            {
                OutError = SceneMeshLabel(Mesh, MeshIndex) + " is malformed: " + Missing;
                return false;
            }
            if ((Mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) == 0 || Mesh.mNumFaces == 0)
            {
                ++PlacedOtherPrimitives;
                continue;
            }
            FPlacement Placement;
            Placement.MeshIndex = MeshIndex;
            Placement.MaterialIndex = Mesh.mMaterialIndex;
            if (!MakePlacementTransform(Axes, Global, Placement.Transform))
            {
                OutError = NodeLabel(Node) + " has a transform that is not finite";
                return false;
            }
            Placements.push_back(Placement);
        }
        for (uint32_t C = Node.mNumChildren; C-- > 0;)
        {
            if (Node.mChildren[C] != nullptr)
            {
                Stack.push_back({Node.mChildren[C], Global, Pending.Depth + 1});
            }
        }
    }
    if (Placements.empty())
    {
        OutError = PlacedOtherPrimitives > 0
                       ? "the file has no triangles (its meshes hold only points or lines)"
                       : "no node of the file places a mesh";
        return false;
    }

    // Totals before anything is allocated: every face of a triangle mesh is a triangle, and at most
    // every vertex becomes an instance.
    uint64_t TotalTriangles = 0;
    uint64_t MostInstances = 0;
    uint32_t UVChannels = 0;
    bool bAnyColors = false;
    for (const FPlacement& Placement : Placements)
    {
        const aiMesh& Mesh = *Scene.mMeshes[Placement.MeshIndex];
        TotalTriangles += Mesh.mNumFaces;
        MostInstances += Mesh.mNumVertices;
        UVChannels = std::max(UVChannels, Mesh.GetNumUVChannels());
        bAnyColors = bAnyColors || Mesh.mColors[0] != nullptr;
    }
    if (TotalTriangles > MaxTriangles)
    {
        OutError = "the file places " + std::to_string(TotalTriangles) +
                   " triangles, more than the limit of " + std::to_string(MaxTriangles);
        return false;
    }
    if (TotalTriangles * 3 >= NoIndex || MostInstances >= NoIndex)
    {
        OutError = "the file places more vertices or triangles than 32-bit indices can address";
        return false;
    }

    // Triangles grouped by material slot, in slot order; within a slot, in hierarchy order.
    std::stable_sort(Placements.begin(), Placements.end(),
                     [](const FPlacement& A, const FPlacement& B)
                     { return A.MaterialIndex < B.MaterialIndex; });

    LargeBuffer::Reserve(Out.Triangles, TotalTriangles * 3);
    LargeBuffer::Reserve(Out.InstancePositions, MostInstances);
    LargeBuffer::Reserve(Out.InstanceNormals, MostInstances);
    Out.InstanceUVs.resize(UVChannels);
    for (auto& Channel : Out.InstanceUVs)
    {
        LargeBuffer::Reserve(Channel, MostInstances);
    }
    if (bAnyColors)
    {
        LargeBuffer::Reserve(Out.InstanceColors, MostInstances);
    }
    FPositionWelder Welder(Out.Positions, MostInstances);

    uint32_t SectionMaterial = NoIndex;
    std::vector<uint8_t> Used;
    std::vector<uint32_t> Remap;
    for (const FPlacement& Placement : Placements)
    {
        const aiMesh& Mesh = *Scene.mMeshes[Placement.MeshIndex];
        if (Placement.MaterialIndex != SectionMaterial)
        {
            SectionMaterial = Placement.MaterialIndex;
            Out.Sections.push_back({SceneMaterialName(Scene, SectionMaterial), uint32_t(Out.NumTriangles()),
                                    0, SectionMaterial});
        }
        const uint32_t Base = static_cast<uint32_t>(Out.InstancePositions.size());
        const size_t FirstCorner = Out.Triangles.size();
        Used.assign(Mesh.mNumVertices, 0);
        const char* Problem = nullptr;
        const uint32_t UsedCount =
            AppendTriangles(Mesh, Placement.Transform.bMirrors, Base, Used, Out.Triangles, Problem);
        if (UsedCount == NoIndex)
        {
            OutError = SceneMeshLabel(Mesh, Placement.MeshIndex) + " is malformed: " + Problem;
            return false;
        }
        Out.Sections.back().TriangleCount += static_cast<uint32_t>((Out.Triangles.size() - FirstCorner) / 3);

        bool bFinite = true;
        if (UsedCount == Mesh.mNumVertices)
        {
            bFinite = AppendInstances(
                Mesh, Placement.Transform, [](uint32_t V) { return V; }, bAnyColors, Welder, Out);
        }
        else
        {
            // Some vertices are used by no triangle: number the used ones in order and renumber corners.
            Remap.assign(Mesh.mNumVertices, NoIndex);
            uint32_t Next = 0;
            for (uint32_t V = 0; V < Mesh.mNumVertices; ++V)
            {
                if (Used[V])
                {
                    Remap[V] = Next++;
                }
            }
            for (size_t K = FirstCorner; K < Out.Triangles.size(); ++K)
            {
                Out.Triangles[K] = Base + Remap[Out.Triangles[K] - Base];
            }
            bFinite = AppendInstances(
                Mesh, Placement.Transform, [&Remap](uint32_t V) { return Remap[V]; }, bAnyColors, Welder,
                Out);
        }
        if (!bFinite)
        {
            OutError = SceneMeshLabel(Mesh, Placement.MeshIndex) +
                       ": positions are no longer finite after the node transforms (values too large)";
            return false;
        }
    }
    return true;
}
