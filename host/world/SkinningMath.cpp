#include "world/SkinningMath.h"

#include <algorithm>
#include <cmath>

namespace SkinningMath
{
namespace
{
FVector3f ToFloat(const FVector& V)
{
    return FVector3f(static_cast<float>(V.X), static_cast<float>(V.Y), static_cast<float>(V.Z));
}

FVector Unit(const FVector& V)
{
    const double Length = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
    return Length > 1e-12 ? V * (1.0 / Length) : FVector(0, 0, 0);
}
} // namespace

FTransform ApplyLocalRotation(const FTransform& Local, const FRotator& Rotation)
{
    FTransform Result = Local;
    FQuat Turned = Rotation.Quaternion() * Local.GetRotation();
    Turned.Normalize();
    Result.SetRotation(Turned);
    return Result;
}

void ComposeComponentSpace(const std::vector<FMeshBoneInfo>& Bones, const std::vector<FTransform>& Local,
                           std::vector<FTransform>& OutComponentSpace)
{
    const size_t Count = std::min(Bones.size(), Local.size());
    OutComponentSpace.assign(Count, FTransform());
    for (size_t Bone = 0; Bone < Count; ++Bone)
    {
        const int32_t Parent = Bones[Bone].ParentIndex;
        OutComponentSpace[Bone] = Parent >= 0 && static_cast<size_t>(Parent) < Bone
                                      ? Local[Bone] * OutComponentSpace[static_cast<size_t>(Parent)]
                                      : Local[Bone];
    }
}

void MakeSkinningMatrices(const std::vector<FMatrix>& InverseBind,
                          const std::vector<FTransform>& ComponentSpace, std::vector<FMatrix>& OutMatrices)
{
    const size_t Count = std::min(InverseBind.size(), ComponentSpace.size());
    OutMatrices.resize(Count);
    for (size_t Bone = 0; Bone < Count; ++Bone)
    {
        OutMatrices[Bone] = InverseBind[Bone] * ComponentSpace[Bone].ToMatrixWithScale();
    }
}

void SkinVertices(const FSkeletalMeshLODRenderData& LOD, const std::vector<FMatrix>& Matrices,
                  std::vector<FFinalSkinVertex>& OutVertices)
{
    const size_t Count = LOD.Positions.size();
    const size_t Channels = std::min<size_t>(LOD.TexCoords.size(), MAX_TEXCOORDS);
    OutVertices.assign(Count, FFinalSkinVertex{});
    for (size_t V = 0; V < Count; ++V)
    {
        const FVector Position(LOD.Positions[V].X, LOD.Positions[V].Y, LOD.Positions[V].Z);
        const FVector3f& TX = V < LOD.TangentX.size() ? LOD.TangentX[V] : FVector3f(1, 0, 0);
        const FVector3f& TZ = V < LOD.TangentZ.size() ? LOD.TangentZ[V] : FVector3f(0, 0, 1);
        const FVector TangentX(TX.X, TX.Y, TX.Z);
        const FVector TangentZ(TZ.X, TZ.Y, TZ.Z);
        FVector SkinnedPosition(0, 0, 0);
        FVector SkinnedX(0, 0, 0);
        FVector SkinnedZ(0, 0, 0);
        double Total = 0.0;
        if (V < LOD.SkinWeights.size())
        {
            const FSkinWeightInfo& Weights = LOD.SkinWeights[V];
            for (int32_t Slot = 0; Slot < MAX_TOTAL_INFLUENCES; ++Slot)
            {
                const double Weight = Weights.InfluenceWeights[static_cast<size_t>(Slot)];
                const size_t Bone = Weights.InfluenceBones[static_cast<size_t>(Slot)];
                if (Weight <= 0.0 || Bone >= Matrices.size())
                {
                    continue;
                }
                const FMatrix& M = Matrices[Bone];
                SkinnedPosition += FVector(M.TransformPosition(Position)) * Weight;
                SkinnedX += FVector(M.TransformVector(TangentX)) * Weight;
                SkinnedZ += FVector(M.TransformVector(TangentZ)) * Weight;
                Total += Weight;
            }
        }
        FFinalSkinVertex& Out = OutVertices[V];
        if (Total > 0.0)
        {
            Out.Position = ToFloat(SkinnedPosition * (1.0 / Total));
            Out.TangentX = FPackedNormal(ToFloat(Unit(SkinnedX)));
            Out.TangentZ = FPackedNormal(ToFloat(Unit(SkinnedZ)));
        }
        else
        {
            // Bound to no bone: stays where the reference pose has it.
            Out.Position = LOD.Positions[V];
            Out.TangentX = FPackedNormal(TX);
            Out.TangentZ = FPackedNormal(TZ);
        }
        for (size_t Channel = 0; Channel < Channels; ++Channel)
        {
            if (V < LOD.TexCoords[Channel].size())
            {
                Out.TextureCoordinates[Channel] = LOD.TexCoords[Channel][V];
            }
        }
    }
}
} // namespace SkinningMath
