#pragma once

// A small skeletal mesh for tests: two bones, Root at the origin and Arm 100 cm up under it. Four vertices:
// v0 on Root, v1 and v3 on Arm, v2 shared half and half at the joint. Two triangles, one per material section
// ("Skin", "Cloth"); every LOD is a copy of LOD 0; colours only when asked for.

#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshRenderData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline USkeletalMesh* MakeTwoBoneMesh(int NumLODs = 2, bool bColours = false)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
    FReferenceSkeleton Skeleton;
    std::string Error;
    EXPECT_TRUE(Skeleton.AddBone("Root", -1, FTransform(), Error));
    EXPECT_TRUE(Skeleton.AddBone("Arm", 0, FTransform(FVector(0, 0, 100)), Error));
    FMatrix ArmInverseBind;
    ArmInverseBind.M[3][2] = -100;
    EXPECT_TRUE(Mesh->SetSkeleton(Skeleton, {FMatrix(), ArmInverseBind}, Error)) << Error;

    auto RenderData = std::make_unique<FSkeletalMeshRenderData>();
    for (int LODIndex = 0; LODIndex < NumLODs; ++LODIndex)
    {
        auto LOD = std::make_unique<FSkeletalMeshLODRenderData>();
        LOD->Positions = {FVector3f(10, 0, 50), FVector3f(10, 0, 150), FVector3f(10, 0, 100),
                          FVector3f(0, 10, 150)};
        LOD->TangentZ = {FVector3f(1, 0, 0), FVector3f(1, 0, 0), FVector3f(1, 0, 0), FVector3f(0, 1, 0)};
        LOD->TangentX = {FVector3f(0, 1, 0), FVector3f(0, 1, 0), FVector3f(0, 1, 0), FVector3f(1, 0, 0)};
        LOD->TexCoords = {{FVector2f(0, 0), FVector2f(1, 0), FVector2f(0, 1), FVector2f(1, 1)}};
        LOD->SkinWeights.resize(4);
        LOD->SkinWeights[0].InfluenceWeights[0] = 1;
        LOD->SkinWeights[1].InfluenceBones[0] = 1;
        LOD->SkinWeights[1].InfluenceWeights[0] = 1;
        LOD->SkinWeights[2].InfluenceBones = {0, 1};
        LOD->SkinWeights[2].InfluenceWeights = {0.5f, 0.5f};
        LOD->SkinWeights[3].InfluenceBones[0] = 1;
        LOD->SkinWeights[3].InfluenceWeights[0] = 1;
        if (bColours)
        {
            LOD->ColorVertexBuffer.Colors = {FColor(10, 20, 30, 40), FColor(1, 2, 3, 4), FColor(5, 6, 7, 8),
                                             FColor(9, 9, 9, 9)};
        }
        LOD->MultiSizeIndexContainer.Indices = {0, 1, 2, 1, 3, 2};
        LOD->RenderSections = {{0, 0, 1, false}, {1, 3, 1, false}};
        RenderData->LODRenderData.push_back(std::move(LOD));
    }
    Mesh->SetRenderData(std::move(RenderData));
    Mesh->AddMaterial(nullptr, "Skin");
    Mesh->AddMaterial(nullptr, "Cloth");
    return Mesh;
}
