// Skeletal meshes in the world: CPU skinning against hand-computed poses, the pose scripts set (undoable),
// leader poses, section visibility and the render-side object's life.

#include "TwoBoneSkeletalMesh.h"
#include "WorldFixture.h"

#include "object/Transaction.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/SkeletalMeshObject.h"

#include <gtest/gtest.h>

namespace
{
std::vector<FVector> Positions(const USkinnedMeshComponent& Component, int32_t LODIndex = 0)
{
    return Component.GetSkinnedVertexPositions(LODIndex);
}

void ExpectNear(const std::vector<FVector>& Actual, const std::vector<FVector>& Expected,
                const std::string& Case)
{
    ASSERT_EQ(Actual.size(), Expected.size()) << Case;
    for (size_t V = 0; V < Expected.size(); ++V)
    {
        EXPECT_TRUE(Actual[V].Equals(Expected[V], 1e-4))
            << Case << ": vertex " << V << " is at " << Actual[V].ToString() << ", expected "
            << Expected[V].ToString();
    }
}

class SkeletalMeshTest : public WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Mesh = MakeTwoBoneMesh();
        Actor = World->SpawnActor<ASkeletalMeshActor>();
        ASSERT_NE(Actor, nullptr);
        Component = Actor->GetSkeletalMeshComponent();
        Component->SetSkeletalMesh(Mesh);
    }

    USkeletalMesh* Mesh = nullptr;
    ASkeletalMeshActor* Actor = nullptr;
    USkeletalMeshComponent* Component = nullptr;
};

const std::vector<FVector> ReferencePose = {FVector(10, 0, 50), FVector(10, 0, 150), FVector(10, 0, 100),
                                            FVector(0, 10, 150)};
} // namespace

TEST_F(SkeletalMeshTest, CpuSkinningFollowsHandComputedPoses)
{
    ExpectNear(Positions(*Component), ReferencePose, "reference pose");
    struct FCase
    {
        const char* Name;
        std::vector<std::pair<const char*, FRotator>> Rotations;
        std::vector<FVector> Expected;
    };
    // Yaw +90 turns forward onto right about the bone's own origin; roll +90 turns up onto right. A parent's
    // rotation carries its child, and the child's rotation is in the parent's space.
    const FCase Cases[] = {
        {"arm yaw 90",
         {{"Arm", FRotator(0, 90, 0)}},
         {FVector(10, 0, 50), FVector(0, 10, 150), FVector(5, 5, 100), FVector(-10, 0, 150)}},
        {"root roll 90",
         {{"Root", FRotator(0, 0, 90)}},
         {FVector(10, 50, 0), FVector(10, 150, 0), FVector(10, 100, 0), FVector(0, 150, -10)}},
        {"root roll 90 and arm yaw 90",
         {{"Root", FRotator(0, 0, 90)}, {"Arm", FRotator(0, 90, 0)}},
         {FVector(10, 50, 0), FVector(0, 150, -10), FVector(5, 100, -5), FVector(-10, 150, 0)}},
    };
    for (const FCase& Case : Cases)
    {
        Component->ResetBoneRotations();
        for (const auto& [Bone, Rotation] : Case.Rotations)
        {
            ASSERT_TRUE(Component->SetBoneRotationByName(Bone, Rotation)) << Case.Name;
        }
        ExpectNear(Positions(*Component), Case.Expected, Case.Name);
        ExpectNear(Positions(*Component, 1), Case.Expected, std::string(Case.Name) + " (LOD 1)");
    }

    // The tangent frame turns with the bone: v1's normal (forward) now points right.
    Component->ResetBoneRotations();
    Component->SetBoneRotationByName("arm", FRotator(0, 90, 0)); // bone names ignore case
    std::vector<FFinalSkinVertex> Vertices;
    Component->GetCPUSkinnedVertices(Vertices, 0);
    ASSERT_EQ(Vertices.size(), 4u);
    EXPECT_EQ(Vertices[1].TangentZ.X, 0);
    EXPECT_EQ(Vertices[1].TangentZ.Y, 127);
    EXPECT_EQ(Vertices[1].TangentX.X, -127);
    EXPECT_EQ(Vertices[3].TextureCoordinates[0], FVector2f(1, 1));
    EXPECT_EQ(Component->BoneRotations.begin()->first.ToString(), "Arm"); // stored as the skeleton spells it

    // A static render shows the reference pose; a LOD out of range gives nothing.
    Component->bRenderStatic = true;
    ExpectNear(Positions(*Component), ReferencePose, "render static");
    Component->bRenderStatic = false;
    Component->GetCPUSkinnedVertices(Vertices, 2);
    EXPECT_TRUE(Vertices.empty());
}

TEST_F(SkeletalMeshTest, ThePoseIsSetByBoneNameAndUndoneLikeAnyEdit)
{
    FRotator Rotation;
    EXPECT_FALSE(Component->SetBoneRotationByName("Elbow", FRotator(0, 90, 0)));
    EXPECT_FALSE(Component->GetBoneRotationByName("Elbow", Rotation));
    EXPECT_TRUE(Component->GetBoneRotationByName("Arm", Rotation));
    EXPECT_EQ(Rotation, FRotator(0, 0, 0));
    EXPECT_TRUE(Component->BoneRotations.empty());

    FTransactionBuffer& Buffer = FTransactionBuffer::Get();
    {
        FScopedTransaction Transaction("Bend the arm");
        ASSERT_TRUE(Component->SetBoneRotationByName("Arm", FRotator(0, 90, 0)));
    }
    EXPECT_TRUE(Component->GetBoneRotationByName("Arm", Rotation));
    EXPECT_EQ(Rotation, FRotator(0, 90, 0));
    {
        FScopedTransaction Transaction("Straighten");
        Component->ResetBoneRotations();
    }
    ExpectNear(Positions(*Component), ReferencePose, "after reset");
    ASSERT_TRUE(Buffer.Undo());
    EXPECT_TRUE(Positions(*Component)[1].Equals(FVector(0, 10, 150), 1e-4));
    ASSERT_TRUE(Buffer.Undo());
    EXPECT_TRUE(Component->BoneRotations.empty());
    ExpectNear(Positions(*Component), ReferencePose, "after undo");
    ASSERT_TRUE(Buffer.Redo());
    EXPECT_EQ(Component->BoneRotations.size(), 1u);

    // Without a mesh no bone is known.
    Component->SetSkeletalMesh(nullptr);
    EXPECT_FALSE(Component->SetBoneRotationByName("Arm", FRotator(0, 0, 0)));
    EXPECT_TRUE(Component->GetSkinnedVertexPositions(0).empty());
}

TEST_F(SkeletalMeshTest, AFollowerTakesItsLeadersPoseByBoneName)
{
    ASkeletalMeshActor* Other = World->SpawnActor<ASkeletalMeshActor>();
    USkeletalMeshComponent* Follower = Other->GetSkeletalMeshComponent();
    Follower->SetSkeletalMesh(MakeTwoBoneMesh());
    Follower->SetLeaderPoseComponent(Component);
    Component->SetBoneRotationByName("Arm", FRotator(0, 90, 0));
    Follower->SetBoneRotationByName("Arm", FRotator(0, -90, 0)); // the leader's pose wins
    EXPECT_EQ(Positions(*Follower), Positions(*Component));
    EXPECT_TRUE(Positions(*Follower)[1].Equals(FVector(0, 10, 150), 1e-4));

    // A leader that follows its follower is refused; clearing the leader restores the follower's own pose.
    Component->SetLeaderPoseComponent(Follower);
    EXPECT_EQ(Component->LeaderPoseComponent.Get(), nullptr);
    Follower->SetLeaderPoseComponent(nullptr);
    EXPECT_TRUE(Positions(*Follower)[1].Equals(FVector(0, -10, 150), 1e-4));
}

TEST_F(SkeletalMeshTest, MaterialSectionsHideAndShowPerLOD)
{
    EXPECT_TRUE(Component->IsMaterialSectionShown(1, 0));
    Component->ShowMaterialSection(1, 1, false, 0);
    EXPECT_FALSE(Component->IsMaterialSectionShown(1, 0));
    EXPECT_TRUE(Component->IsMaterialSectionShown(1, 1));
    EXPECT_TRUE(Component->IsMaterialSectionShown(0, 0));

    // Sections and LODs that do not exist change nothing.
    Component->ShowMaterialSection(0, 5, false, 0);
    Component->ShowMaterialSection(0, 0, false, 3);
    EXPECT_TRUE(Component->IsMaterialSectionShown(0, 0));
    EXPECT_EQ(Component->HiddenMaterialSections.size(), 1u);

    {
        FScopedTransaction Transaction("Show");
        Component->ShowMaterialSection(1, 1, true, 0);
    }
    EXPECT_TRUE(Component->IsMaterialSectionShown(1, 0));
    ASSERT_TRUE(FTransactionBuffer::Get().Undo());
    EXPECT_FALSE(Component->IsMaterialSectionShown(1, 0));
    Component->ShowAllMaterialSections(0);
    EXPECT_TRUE(Component->IsMaterialSectionShown(1, 0));

    // Material slots come from the mesh.
    EXPECT_EQ(Component->GetNumMaterials(), 2);
    EXPECT_EQ(Component->GetMaterialIndex("Cloth"), 1);
}

TEST_F(SkeletalMeshTest, TheMeshObjectLivesWhileRegisteredWithAnAsset)
{
    ASSERT_TRUE(Component->IsRegistered());
    ASSERT_NE(Component->MeshObject, nullptr);
    EXPECT_EQ(Component->MeshObject->GetRenderData(), Mesh->GetResourceForRendering());
    EXPECT_EQ(Component->GetSkeletalMeshRenderData(), Mesh->GetResourceForRendering());

    Component->SetForcedLOD(2);
    EXPECT_EQ(Component->GetForcedLOD(), 2);
    EXPECT_EQ(Component->MeshObject->GetLOD(), 1);
    Component->SetForcedLOD(-4);
    EXPECT_EQ(Component->GetForcedLOD(), 0);

    Component->SetSkinnedAssetAndUpdate(nullptr);
    EXPECT_EQ(Component->MeshObject, nullptr);
    EXPECT_EQ(Component->GetSkeletalMeshRenderData(), nullptr);
    Component->SetSkinnedAssetAndUpdate(Mesh);
    EXPECT_NE(Component->MeshObject, nullptr);
    Component->UnregisterComponent();
    EXPECT_EQ(Component->MeshObject, nullptr);
    Component->RegisterComponent();
    EXPECT_NE(Component->MeshObject, nullptr);

    Component->SetCPUSkinningEnabled(true, true);
    EXPECT_TRUE(Component->GetCPUSkinningEnabled());
    EXPECT_NE(Component->MeshObject, nullptr);

    // Undoing the change of asset brings its mesh object back.
    {
        FScopedTransaction Transaction("Clear the mesh");
        Component->SetSkeletalMesh(nullptr);
    }
    EXPECT_EQ(Component->MeshObject, nullptr);
    ASSERT_TRUE(FTransactionBuffer::Get().Undo());
    EXPECT_EQ(Component->GetSkeletalMeshAsset(), Mesh);
    EXPECT_NE(Component->MeshObject, nullptr);
}
