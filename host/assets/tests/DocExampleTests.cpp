// The example of docs/level-files.md loads as the guide says it does.

#include "assets/AssetFiles.h"
#include "assets/LevelFiles.h"

#include "core/Paths.h"
#include "object/Package.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/Material.h"
#include "world/MaterialInstanceConstant.h"
#include "world/MeshDescription.h"
#include "world/SceneComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// A copy of docs/examples as the project, so that loading never writes into the repository.
class AssetsDocExample : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FAssetFiles::UnloadGamePackages(); // each test reads its own project's files
        Project = fs::temp_directory_path() / ("tarvix_doc_example_" + std::to_string(::getpid()));
        fs::remove_all(Project);
        fs::copy(fs::path(TARVIX_SOURCE_DIR) / "docs/examples", Project, fs::copy_options::recursive);
        FPaths::SetProjectDir(Project.string());
        FAssetFiles::InstallLoader();
    }
    void TearDown() override { fs::remove_all(Project); }

    template <class T> T* Find(const std::string& Path)
    {
        return Cast<T>(FindObjectByPath("/Game/Maps/DocExample.DocExample:PersistentLevel." + Path));
    }

    fs::path Project;
};
} // namespace

TEST_F(AssetsDocExample, TheDocumentedLevelLoadsWithItsValues)
{
    std::string Error;
    UWorld* World = FLevelFiles::LoadLevel("/Game/Maps/DocExample", Error);
    ASSERT_NE(World, nullptr) << Error;
    EXPECT_EQ(World->OriginLocation, FIntVector(1000000, -250000, 0));
    EXPECT_EQ(World->GetActors().size(), 3u);
    EXPECT_FALSE(World->GetPackage()->IsDirty());
    EXPECT_FALSE(FTransactionBuffer::Get().CanUndo());

    // The static mesh actor: its class's own component, moved, with the mesh asset and a material override.
    AStaticMeshActor* Crate = Find<AStaticMeshActor>("Crate");
    ASSERT_NE(Crate, nullptr);
    EXPECT_EQ(Crate->GetActorLabel(), "Glass crate");
    UStaticMeshComponent* MeshComponent = Crate->GetStaticMeshComponent();
    EXPECT_EQ(Crate->GetRootComponent(), MeshComponent);
    EXPECT_EQ(MeshComponent->GetRelativeRotation(), FRotator(0, 30, 0)); // members left out keep their values
    EXPECT_EQ(MeshComponent->GetRelativeScale3D(), FVector(1, 1, 2));
    EXPECT_EQ(MeshComponent->GetMobility(), EComponentMobility::Static);
    UStaticMesh* Mesh = MeshComponent->GetStaticMesh();
    ASSERT_NE(Mesh, nullptr);
    EXPECT_EQ(Mesh->GetPathName(), "/Game/Meshes/Cube.Cube");
    EXPECT_EQ(Mesh->GetMeshDescription(0)->NumTriangles(), 12);
    EXPECT_EQ(Mesh->GetSourceModel(0)->BuildSettings.BuildScale3D, FVector(100.0));
    ASSERT_EQ(Mesh->GetNumMaterials(), 1);
    EXPECT_EQ(Mesh->StaticMaterials[0].MaterialSlotName, FName("Cube"));
    EXPECT_EQ(Mesh->GetMaterial(0)->GetPathName(), "/Game/Materials/M_Glass.M_Glass");
    auto* Override = Cast<UMaterialInstanceConstant>(MeshComponent->GetMaterial(0));
    ASSERT_NE(Override, nullptr);
    EXPECT_EQ(Override->GetPathName(), "/Game/Materials/MI_RedGlass.MI_RedGlass");
    EXPECT_EQ(Override->GetBlendMode(), BLEND_Translucent); // from the parent
    EXPECT_FLOAT_EQ(Override->GetBaseColor().R, 0.8f);      // its own

    // The rig: a root scene component and a child attached to it, moved and rotated.
    AActor* Rig = Find<AActor>("CameraRig");
    ASSERT_NE(Rig, nullptr);
    USceneComponent* Arm = Find<USceneComponent>("CameraRig.Arm");
    ASSERT_NE(Arm, nullptr);
    EXPECT_EQ(Arm->GetAttachParent(), Rig->GetRootComponent());
    EXPECT_TRUE(Arm->GetComponentLocation().Equals(FVector(-400, 0, 150), 1e-9));

    // The marker: in a folder, with tags, its root attached to the rig's arm (100 cm along the arm's forward
    // axis, pitched 20 degrees down and turned 45 degrees right).
    AActor* Marker = Find<AActor>("EvidenceMarker");
    ASSERT_NE(Marker, nullptr);
    EXPECT_EQ(Marker->GetFolderPath(), FName("Markers/Evidence"));
    EXPECT_EQ(Marker->Tags, (std::vector<FName>{"Evidence", "Reviewed"}));
    EXPECT_EQ(Marker->GetRootComponent()->ComponentTags, std::vector<FName>{"Marker"});
    EXPECT_EQ(Marker->GetRootComponent()->GetAttachParent(), Arm);
    EXPECT_TRUE(
        Marker->GetActorLocation().Equals(FVector(-400 + 66.446302, 66.446302, 150 - 34.202014), 1e-5))
        << Marker->GetActorLocation().ToString();
}

TEST_F(AssetsDocExample, TheLandscapeExampleExportsThreeQuadsWithItsBump)
{
    std::string Error;
    ASSERT_NE(FLevelFiles::LoadLevel("/Game/Maps/LandscapeExample", Error), nullptr) << Error;
    const ALandscape* Terrain = Cast<ALandscape>(
        FindObjectByPath("/Game/Maps/LandscapeExample.LandscapeExample:PersistentLevel.Terrain"));
    ASSERT_NE(Terrain, nullptr);
    const ULandscapeComponent* Piece = Terrain->LandscapeComponents.at(0);
    ASSERT_EQ(Piece->MaterialInstances.size(), 1u);
    EXPECT_EQ(Piece->MaterialInstances[0]->GetOuter(), Piece);
    EXPECT_EQ(Piece->MaterialInstances[0]->GetBlendMode(), BLEND_Translucent); // from M_Glass
    FMeshDescription Mesh;
    ASSERT_TRUE(Terrain->ExportToRawMesh({}, Mesh));
    EXPECT_EQ(Mesh.NumTriangles(), 6);
    float Highest = 0.0f;
    for (const FVector3f& Position : Mesh.VertexPositions)
    {
        Highest = std::max(Highest, Position.Z);
        EXPECT_FALSE(Position.X == 200.0f && Position.Y == 200.0f); // only the cut quad used that corner
    }
    EXPECT_EQ(Highest, 200.0f);
}
