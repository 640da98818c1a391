#include "TwoBoneSkeletalMesh.h"
#include "WorldFixture.h"
#include "object/PropertyEdit.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/CameraActor.h"
#include "world/CameraComponent.h"
#include "world/InstancedStaticMeshComponent.h"
#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/LandscapeEditing.h"
#include "world/Material.h"
#include "world/PrimitiveGeometry.h"
#include "world/RenderState.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"

#include <functional>

namespace
{
// A unit quad in the XY plane with normals up, split into two triangles of slots 0 and 1.
UStaticMesh* MakeQuad()
{
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    FMeshDescription& D = *Mesh->AddSourceModel().GetMeshDescription();
    D.SetNumUVChannels(1);
    D.VertexInstanceNormals.clear();
    const FVector3f Corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int I = 0; I < 4; ++I)
    {
        const int32_t Instance = D.AddVertexInstance(D.AddVertex(Corners[I]));
        D.VertexInstanceUVs[0][static_cast<size_t>(Instance)] = FVector2f(Corners[I].X, Corners[I].Y);
    }
    D.VertexInstanceNormals.assign(4, FVector3f(0, 0, 1));
    D.AddTriangle(0, 1, 2, 0);
    D.AddTriangle(0, 2, 3, 1);
    Mesh->AddMaterial(nullptr, "A");
    Mesh->AddMaterial(nullptr, "B");
    return Mesh;
}

class GeometryTest : public WorldTest
{
  protected:
    AStaticMeshActor* PlaceQuad(const FTransform& Transform)
    {
        AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(&Transform);
        Actor->GetStaticMeshComponent()->SetStaticMesh(Quad);
        return Actor;
    }
    UStaticMesh* Quad = MakeQuad();
};
} // namespace

TEST_F(GeometryTest, StaticMeshesArePlacedWithTheirBuildScaleSlotsNormalsAndUVs)
{
    Quad->GetSourceModel(0)->BuildSettings.BuildScale3D = FVector(2, 1, 1);
    AStaticMeshActor* Actor =
        PlaceQuad(FTransform(FRotator(0, 90, 0), FVector(10, 20, 30), FVector(1, 1, -1)));
    FPrimitiveGeometry G;
    std::string Error;
    ASSERT_TRUE(FPrimitiveGeometryGather::Gather(*Actor->GetStaticMeshComponent(), G, Error)) << Error;
    EXPECT_EQ(G.Kind, EPrimitiveGeometryKind::StaticMesh);
    ASSERT_EQ(G.Positions.size(), 4u);
    // Corner (1, 0, 0): build scale 2 along X, then yawed onto +Y.
    EXPECT_NEAR(G.Positions[1].X, 10.0f, 1e-4f);
    EXPECT_NEAR(G.Positions[1].Y, 22.0f, 1e-4f);
    // The mirrored Z scale turns the up normal down.
    EXPECT_NEAR(G.Normals[0].Z, -1.0f, 1e-6f);
    EXPECT_EQ(G.UVs[2], FVector2f(1, 1));
    EXPECT_EQ(G.TriangleSlots, (std::vector<int32_t>{0, 1}));

    // A broken mesh is refused with a reason, and left out of the world's geometry.
    Quad->GetMeshDescription(0)->AddTriangle(0, 1, 9);
    EXPECT_FALSE(FPrimitiveGeometryGather::Gather(*Actor->GetStaticMeshComponent(), G, Error));
    EXPECT_NE(Error.find("vertex instance 9"), std::string::npos) << Error;
    std::vector<std::string> Skipped;
    EXPECT_TRUE(FPrimitiveGeometryGather::GatherWorld(*World, &Skipped).empty());
    ASSERT_EQ(Skipped.size(), 1u);
}

TEST_F(GeometryTest, InstancedMeshesRepeatPerInstanceAndSkipInstancesScaledToNothing)
{
    AActor* Actor = World->SpawnActor<AActor>();
    auto* Instanced = NewObject<UInstancedStaticMeshComponent>(Actor, FName("Instances"));
    Actor->SetRootComponent(Instanced);
    Instanced->RegisterComponent();
    Instanced->SetStaticMesh(Quad);
    Instanced->SetWorldTransform(FTransform(FVector(0, 0, 100)));
    Instanced->AddInstance(FTransform(FVector(5, 0, 0)));
    Instanced->AddInstance(FTransform(FQuat::Identity, FVector(7, 0, 0), FVector(0, 1, 1)));
    Instanced->AddInstance(FTransform(FVector(9, 0, 0)));
    FPrimitiveGeometry G;
    std::string Error;
    ASSERT_TRUE(FPrimitiveGeometryGather::Gather(*Instanced, G, Error)) << Error;
    EXPECT_EQ(G.Kind, EPrimitiveGeometryKind::InstancedStaticMesh);
    ASSERT_EQ(G.Triangles.size(), 4u);
    EXPECT_EQ(G.Positions[4], FVector3f(9, 0, 100));
    EXPECT_EQ(G.Triangles[2], (std::array<uint32_t, 3>{4, 5, 6}));
}

TEST_F(GeometryTest, SkinnedMeshesAreGatheredInTheirCurrentPoseWithoutHiddenSections)
{
    ASkeletalMeshActor* Actor = World->SpawnActor<ASkeletalMeshActor>(FVector(0, 0, 1000));
    USkeletalMeshComponent* Component = Actor->GetSkeletalMeshComponent();
    Component->SetSkeletalMesh(MakeTwoBoneMesh());
    ASSERT_TRUE(Component->SetBoneRotationByName("Arm", FRotator(0, 90, 0)));
    FPrimitiveGeometry G;
    std::string Error;
    ASSERT_TRUE(FPrimitiveGeometryGather::Gather(*Component, G, Error)) << Error;
    EXPECT_EQ(G.Kind, EPrimitiveGeometryKind::SkeletalMesh);
    // v1 sits on Arm at (10, 0, 150): yawed 90 degrees about the joint at z 100 it moves to (0, 10, 150).
    EXPECT_NEAR(G.Positions[1].X, 0.0f, 1e-3f);
    EXPECT_NEAR(G.Positions[1].Y, 10.0f, 1e-3f);
    EXPECT_NEAR(G.Positions[1].Z, 1150.0f, 1e-3f);
    EXPECT_EQ(G.TriangleSlots, (std::vector<int32_t>{0, 1}));
    Component->ShowMaterialSection(1, 1, false, 0);
    ASSERT_TRUE(FPrimitiveGeometryGather::Gather(*Component, G, Error)) << Error;
    EXPECT_EQ(G.TriangleSlots, (std::vector<int32_t>{0}));
}

TEST_F(GeometryTest, LandscapesLoseTheirHolesAndTheWorldKeepsOnlyDrawnComponentsInPathOrder)
{
    std::string Error;
    ALandscape* Landscape = FLandscapeEditing::CreateLandscape(
        World, FTransform(FQuat::Identity, FVector::ZeroVector, FVector(100, 100, 100)), 1, 1, 4, nullptr,
        &Error);
    ASSERT_NE(Landscape, nullptr) << Error;
    ULandscapeComponent* Piece = Landscape->LandscapeComponents[0];
    ASSERT_TRUE(FLandscapeEditing::SetHoles(Piece, {0, 0, 2, 1}, true));
    FPrimitiveGeometry G;
    ASSERT_TRUE(FPrimitiveGeometryGather::Gather(*Piece, G, Error)) << Error;
    EXPECT_EQ(G.Kind, EPrimitiveGeometryKind::Landscape);
    EXPECT_EQ(G.Triangles.size(), 2u * (16 - 2));
    EXPECT_NEAR(G.Positions.back().X, 400.0f, 1e-3f); // world space: 4 quads of 100 cm

    AStaticMeshActor* Hidden = PlaceQuad(FTransform::Identity);
    AStaticMeshActor* Invisible = PlaceQuad(FTransform::Identity);
    AStaticMeshActor* Shown = PlaceQuad(FTransform::Identity);
    Hidden->GetStaticMeshComponent()->SetHiddenInGame(true);
    Invisible->GetRootComponent()->SetVisibility(false);
    const std::vector<FPrimitiveGeometry> All = FPrimitiveGeometryGather::GatherWorld(*World);
    ASSERT_EQ(All.size(), 2u);
    EXPECT_LT(All[0].Component->GetPathName(), All[1].Component->GetPathName());
    EXPECT_TRUE(All[0].Component == Piece || All[1].Component == Piece);
    EXPECT_TRUE(All[0].Component == Shown->GetStaticMeshComponent() ||
                All[1].Component == Shown->GetStaticMeshComponent());
}

TEST_F(GeometryTest, TheRenderStateRevisionGrowsWithDrawnChangesOnly)
{
    AStaticMeshActor* Actor = PlaceQuad(FTransform::Identity);
    ACameraActor* Camera = World->SpawnActor<ACameraActor>(FVector(-100, 0, 0));
    AActor* Empty = World->SpawnActor<AActor>();
    UMaterial* Paint = NewObject<UMaterial>(nullptr, "M_RevisionPaint", RF_Public | RF_Transactional);
    UWorld* Other = UWorld::CreateWorld(EWorldType::Editor, "OtherRevisionMap");
    ASSERT_NE(Other, nullptr);
    struct FCase
    {
        const char* Name;
        std::function<void()> Change;
        bool bCounts;
    };
    const std::vector<FCase> Cases = {
        {"mesh actor moved", [&] { Actor->SetActorLocation(FVector(0, 0, 50)); }, true},
        {"material set", [&] { Actor->GetStaticMeshComponent()->SetMaterial(0, Paint); }, true},
        {"hidden", [&] { Actor->GetStaticMeshComponent()->SetVisibility(false); }, true},
        {"material asset edited",
         [&] {
             ASSERT_TRUE(
                 FPropertyEdit::SetValue(Paint, "BaseColor", {{"R", 1}, {"G", 0}, {"B", 0}, {"A", 1}}));
         },
         true},
        {"actor spawned", [&] { PlaceQuad(FTransform(FVector(0, 300, 0))); }, true},
        {"actor destroyed", [&] { World->DestroyActor(Actor); }, true},
        {"undo", [&] { FTransactionBuffer::Get().Undo(); }, true},
        {"camera moved", [&] { Camera->SetActorLocation(FVector(-200, 0, 0)); }, false},
        {"camera spawned and destroyed",
         [&] { World->DestroyActor(World->SpawnActor<ACameraActor>(FVector::ZeroVector)); }, false},
        {"camera lens edited", [&] { Camera->GetCameraComponent()->SetFieldOfView(30.0f); }, false},
        {"actor without primitives edited", [&] { Empty->Modify(); }, false},
        {"another world changed",
         [&] { Other->SpawnActor<AStaticMeshActor>()->GetStaticMeshComponent()->SetStaticMesh(Quad); },
         false},
    };
    {
        FScopedTransaction Transaction("lift"); // gives the undo case something to undo
        Actor->SetActorLocation(FVector(0, 0, 10));
    }
    for (const FCase& Case : Cases)
    {
        const uint64_t Before = FWorldRenderState::GetRevision(World);
        Case.Change();
        EXPECT_EQ(FWorldRenderState::GetRevision(World) > Before, Case.bCounts) << Case.Name;
    }
    Other->DestroyWorld();
}
