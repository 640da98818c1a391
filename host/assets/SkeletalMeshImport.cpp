#include "assets/SkeletalMeshImport.h"

#include "core/Math/Color.h"
#include "core/Math/Matrix.h"
#include "meshimport/ImportedSkinnedMesh.h"
#include "world/ReferenceSkeleton.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshRenderData.h"

#include <algorithm>

namespace FSkeletalMeshImport
{
namespace
{
// The imported column-vector matrix as a row-vector FMatrix, its translation scaled.
FMatrix ToMatrix(const FImportedMatrix& In, double Scale)
{
    FMatrix Out;
    for (int Row = 0; Row < 4; ++Row)
    {
        for (int Col = 0; Col < 4; ++Col)
        {
            Out.M[Row][Col] = In.M[Col][Row];
        }
    }
    for (int Col = 0; Col < 3; ++Col)
    {
        Out.M[3][Col] *= Scale;
    }
    return Out;
}

FVector3f ToVector(const FImportedVector3& V, float Scale = 1.0f)
{
    return FVector3f(V.X * Scale, V.Y * Scale, V.Z * Scale);
}
} // namespace

bool BuildSkeleton(const FImportedSkinnedMesh& Mesh, FReferenceSkeleton& OutSkeleton,
                   std::vector<FMatrix>& OutRefBasesInvMatrix, std::string& OutError)
{
    OutSkeleton.Empty();
    OutRefBasesInvMatrix.clear();
    const double Scale = Mesh.SourceUnitsToCentimetres;
    for (const FImportedBone& Bone : Mesh.Bones)
    {
        if (!OutSkeleton.AddBone(FName(Bone.Name), Bone.ParentIndex,
                                 FTransform(ToMatrix(Bone.LocalReference, Scale)), OutError))
        {
            return false;
        }
        OutRefBasesInvMatrix.push_back(ToMatrix(Bone.InverseBind, Scale));
    }
    return true;
}

bool BuildLODRenderData(const FImportedSkinnedMesh& Mesh, const FReferenceSkeleton& Skeleton,
                        FSkeletalMeshLODRenderData& OutLOD, std::string& OutError)
{
    std::vector<uint16_t> BoneMap;
    for (const FImportedBone& Bone : Mesh.Bones)
    {
        const int32_t Index = Skeleton.FindBoneIndex(FName(Bone.Name));
        if (Index < 0)
        {
            OutError = "bone '" + Bone.Name + "' is not in the skeleton of the first LOD";
            return false;
        }
        BoneMap.push_back(static_cast<uint16_t>(Index));
    }

    std::lock_guard<std::mutex> Lock(OutLOD.CriticalSection);
    const size_t Count = Mesh.NumVertices();
    const float Scale = static_cast<float>(Mesh.SourceUnitsToCentimetres);
    OutLOD.Positions.resize(Count);
    OutLOD.TangentX.resize(Count);
    OutLOD.TangentZ.resize(Count);
    OutLOD.SkinWeights.resize(Count);
    for (size_t V = 0; V < Count; ++V)
    {
        OutLOD.Positions[V] = ToVector(Mesh.Positions[V], Scale);
        OutLOD.TangentX[V] = ToVector(Mesh.Tangents[V]);
        OutLOD.TangentZ[V] = ToVector(Mesh.Normals[V]);
        FSkinWeightInfo& Weights = OutLOD.SkinWeights[V];
        const FImportedInfluences& Influences = Mesh.Influences[V];
        for (int Slot = 0; Slot < MAX_TOTAL_INFLUENCES && Slot < FImportedInfluences::MaxInfluences; ++Slot)
        {
            const size_t Bone = Influences.Bones[Slot];
            Weights.InfluenceBones[static_cast<size_t>(Slot)] = Bone < BoneMap.size() ? BoneMap[Bone] : 0;
            Weights.InfluenceWeights[static_cast<size_t>(Slot)] =
                Bone < BoneMap.size() ? Influences.Weights[Slot] : 0.0f;
        }
    }
    const size_t Channels = std::min<size_t>(Mesh.UVs.size(), MAX_TEXCOORDS);
    OutLOD.TexCoords.assign(Channels, {});
    for (size_t Channel = 0; Channel < Channels; ++Channel)
    {
        OutLOD.TexCoords[Channel].reserve(Count);
        for (const FImportedVector2& UV : Mesh.UVs[Channel])
        {
            OutLOD.TexCoords[Channel].emplace_back(UV.X, UV.Y);
        }
    }
    // Colours are stored as sRGB bytes; files give them linear.
    OutLOD.ColorVertexBuffer.Colors.clear();
    OutLOD.ColorVertexBuffer.Colors.reserve(Mesh.Colors.size());
    for (const FImportedColor& Color : Mesh.Colors)
    {
        OutLOD.ColorVertexBuffer.Colors.push_back(
            FLinearColor(Color.R, Color.G, Color.B, Color.A).ToFColor(true));
    }
    OutLOD.MultiSizeIndexContainer.Indices = Mesh.Triangles;
    OutLOD.RenderSections.clear();
    for (size_t Section = 0; Section < Mesh.Sections.size(); ++Section)
    {
        FSkelMeshRenderSection Render;
        Render.MaterialIndex = static_cast<uint16_t>(Section);
        Render.BaseIndex = Mesh.Sections[Section].FirstTriangle * 3;
        Render.NumTriangles = Mesh.Sections[Section].TriangleCount;
        OutLOD.RenderSections.push_back(Render);
    }
    return true;
}

bool BuildSkeletalMesh(const std::vector<FImportedSkinnedMesh>& LODs, USkeletalMesh& Asset,
                       std::string& OutError)
{
    if (LODs.empty())
    {
        OutError = "no LOD to build";
        return false;
    }
    FReferenceSkeleton Skeleton;
    std::vector<FMatrix> InverseBind;
    if (!BuildSkeleton(LODs[0], Skeleton, InverseBind, OutError))
    {
        return false;
    }
    auto RenderData = std::make_unique<FSkeletalMeshRenderData>();
    for (size_t Index = 0; Index < LODs.size(); ++Index)
    {
        auto LOD = std::make_unique<FSkeletalMeshLODRenderData>();
        if (!BuildLODRenderData(LODs[Index], Skeleton, *LOD, OutError))
        {
            OutError = "LOD " + std::to_string(Index) + ": " + OutError;
            return false;
        }
        RenderData->LODRenderData.push_back(std::move(LOD));
    }
    if (!Asset.SetSkeleton(std::move(Skeleton), std::move(InverseBind), OutError))
    {
        return false;
    }
    // Slots the asset already has keep their order (a loaded asset's own slots); the first LOD's sections
    // fill the rest by index. Sections of other LODs find their slot by material name, adding one where none
    // fits.
    for (size_t Section = static_cast<size_t>(Asset.GetNumMaterials()); Section < LODs[0].Sections.size();
         ++Section)
    {
        Asset.AddMaterial(nullptr, FName(LODs[0].Sections[Section].MaterialName));
    }
    for (size_t Index = 1; Index < LODs.size(); ++Index)
    {
        auto& Sections = RenderData->LODRenderData[Index]->RenderSections;
        for (size_t Section = 0; Section < Sections.size(); ++Section)
        {
            const FName Name(LODs[Index].Sections[Section].MaterialName);
            int32_t Slot = Asset.GetMaterialIndex(Name);
            if (Slot < 0)
            {
                Slot = Asset.AddMaterial(nullptr, Name);
            }
            Sections[Section].MaterialIndex = static_cast<uint16_t>(Slot);
        }
    }
    Asset.SetRenderData(std::move(RenderData));
    return true;
}
} // namespace FSkeletalMeshImport
