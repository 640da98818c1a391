// Skeletal mesh assets and levels: the render data an import builds, the asset file round trip, a posed
// skeletal actor saved and loaded, and bad skeletal data in level files.

#include "assets/AssetFiles.h"
#include "assets/LevelFiles.h"

#include "core/Paths.h"
#include "object/GarbageCollection.h"
#include "object/Package.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using FJson = nlohmann::json;

namespace
{
const fs::path ExampleMeshes = fs::path(TARVIX_SOURCE_DIR) / "examples/TarvixExample/Content/Meshes";
const fs::path TestMeshes = TEST_MESH_DIR;

class SkeletalAssetsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FAssetFiles::UnloadGamePackages();
        Project =
            fs::temp_directory_path() / ("tarvix_skeletal_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Project);
        fs::create_directories(Project / "Content");
        FPaths::SetProjectDir(Project.string());
        FAssetFiles::InstallLoader();
    }
    void TearDown() override
    {
        FAssetFiles::UnloadGamePackages();
        fs::remove_all(Project);
    }

    USkeletalMesh* ImportArm(const fs::path& File = ExampleMeshes / "Arm.gltf")
    {
        std::string Error;
        USkeletalMesh* Mesh =
            FAssetFiles::ImportSkeletalMesh(File.string(), "/Game/Meshes", "SK_Arm", true, Error);
        EXPECT_NE(Mesh, nullptr) << Error;
        return Mesh;
    }

    fs::path Project;
};
} // namespace

TEST_F(SkeletalAssetsTest, AnImportedArmHasItsRenderDataLaidOutPerMaterial)
{
    USkeletalMesh* Mesh = ImportArm();
    ASSERT_NE(Mesh, nullptr);
    EXPECT_EQ(Mesh->GetPathName(), "/Game/Meshes/SK_Arm.SK_Arm");
    EXPECT_EQ(Mesh->GetBoneNames(), (std::vector<FName>{"Shoulder", "Elbow", "Wrist"}));
    ASSERT_EQ(Mesh->GetNumMaterials(), 2);
    EXPECT_EQ(Mesh->GetMaterials()[0].MaterialSlotName, FName("Side"));
    // Centimetres: the elbow sits 50 cm up, and the arm reaches 150 cm.
    EXPECT_EQ(Mesh->GetRefSkeleton().GetRefBonePose()[1].GetTranslation(), FVector(0, 0, 50));
    EXPECT_NEAR(Mesh->GetBoundingBox().Max.Z, 150.0, 1e-4);

    ASSERT_EQ(Mesh->GetLODNum(), 1);
    const FSkeletalMeshLODRenderData& LOD = *Mesh->GetResourceForRendering()->LODRenderData[0];
    const uint32_t Vertices = 13 * 13 + 2 * 13;
    EXPECT_EQ(LOD.GetNumVertices(), Vertices);
    EXPECT_EQ(LOD.GetNumTexCoords(), 1u);
    EXPECT_EQ(LOD.ColorVertexBuffer.GetNumVertices(), Vertices);
    ASSERT_EQ(LOD.RenderSections.size(), 2u);
    std::vector<uint32_t> Indices;
    LOD.MultiSizeIndexContainer.GetIndexBuffer(Indices);
    // Sections follow each other through the index buffer, one per material slot.
    EXPECT_EQ(LOD.RenderSections[0].MaterialIndex, 0);
    EXPECT_EQ(LOD.RenderSections[0].BaseIndex, 0u);
    EXPECT_EQ(LOD.RenderSections[0].NumTriangles, 12u * 12 * 2);
    EXPECT_EQ(LOD.RenderSections[1].MaterialIndex, 1);
    EXPECT_EQ(LOD.RenderSections[1].BaseIndex, 12u * 12 * 2 * 3);
    EXPECT_EQ(LOD.RenderSections[1].NumTriangles, 2u * 12);
    EXPECT_EQ(Indices.size(), (12u * 12 * 2 + 2 * 12) * 3);
    EXPECT_LT(*std::max_element(Indices.begin(), Indices.end()), Vertices);
    // glTF colours are linear; the buffer holds sRGB bytes. The bottom ring is red (1, 0.2, 0).
    EXPECT_EQ(LOD.ColorVertexBuffer.VertexColor(0), FLinearColor(1.0f, 0.2f, 0.0f, 1.0f).ToFColor(true));

    // Without colours in the file the colour buffer stays empty.
    USkeletalMesh* Plain = ImportArm(TestMeshes / "ArmPlain.gltf");
    ASSERT_NE(Plain, nullptr);
    EXPECT_EQ(Plain->GetResourceForRendering()->LODRenderData[0]->ColorVertexBuffer.GetNumVertices(), 0u);

    // A file without a skin is no skeletal mesh.
    std::string Error;
    EXPECT_EQ(FAssetFiles::ImportSkeletalMesh((ExampleMeshes / "Cube.gltf").string(), "/Game/Meshes",
                                              "SK_Cube", false, Error),
              nullptr);
    EXPECT_NE(Error.find("the file has no skin"), std::string::npos) << Error;
    EXPECT_FALSE(fs::exists(Project / "Content/Meshes/SK_Cube.asset.json"));
    EXPECT_TRUE(FAssetFiles::IsSkinnedMeshFile((ExampleMeshes / "Arm.gltf").string()));
    EXPECT_FALSE(FAssetFiles::IsSkinnedMeshFile((ExampleMeshes / "Cube.gltf").string()));
}

TEST_F(SkeletalAssetsTest, TheAssetFileLoadsTheSameMeshAgain)
{
    USkeletalMesh* Mesh = ImportArm();
    ASSERT_NE(Mesh, nullptr);
    std::ifstream Stream(Project / "Content/Meshes/SK_Arm.asset.json");
    const FJson Document = FJson::parse(Stream);
    EXPECT_EQ(Document["class"], "SkeletalMesh");
    EXPECT_EQ(Document["source_files"], FJson::array({"Arm.gltf"}));
    EXPECT_EQ(Document["properties"]["Materials"][1]["MaterialSlotName"], "Cap");
    const int32_t Vertices = Mesh->GetNumVertices(0);

    FAssetFiles::UnloadGamePackages();
    std::string Error;
    USkeletalMesh* Loaded = Cast<USkeletalMesh>(FAssetFiles::LoadAsset("/Game/Meshes/SK_Arm", Error));
    ASSERT_NE(Loaded, nullptr) << Error;
    EXPECT_EQ(Loaded->GetNumVertices(0), Vertices);
    EXPECT_EQ(Loaded->GetNumBones(), 3);
    EXPECT_EQ(Loaded->GetNumMaterials(), 2);
}

TEST_F(SkeletalAssetsTest, APosedSkeletalActorRoundTripsThroughItsLevel)
{
    USkeletalMesh* Mesh = ImportArm();
    ASSERT_NE(Mesh, nullptr);
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "Posed", &Error, "/Game/Maps/Posed");
    ASSERT_NE(World, nullptr) << Error;
    ASkeletalMeshActor* Actor = World->SpawnActor<ASkeletalMeshActor>(FVector(0, 0, 10));
    Actor->SetActorLabel("Arm");
    USkeletalMeshComponent* Component = Actor->GetSkeletalMeshComponent();
    Component->SetSkeletalMesh(Mesh);
    ASSERT_TRUE(Component->SetBoneRotationByName("Elbow", FRotator(0, 0, 90)));
    ASSERT_TRUE(Component->SetBoneRotationByName("Wrist", FRotator(30, 0, 0)));
    Component->SetForcedLOD(1);
    Component->ShowMaterialSection(1, 1, false, 0);
    Component->VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::OnlyTickPoseWhenRendered;
    const std::vector<FVector> Posed = Component->GetSkinnedVertexPositions(0);
    ASSERT_TRUE(FLevelFiles::SaveLevel(World, Error)) << Error;

    const FJson Saved = FJson::parse(std::ifstream(Project / "Content/Maps/Posed.level.json"));
    const FJson& Properties = Saved["actors"][0]["components"][0]["properties"];
    EXPECT_EQ(Saved["actors"][0]["components"][0]["class"], "SkeletalMeshComponent");
    EXPECT_EQ(Properties["SkinnedAsset"], "/Game/Meshes/SK_Arm.SK_Arm");
    EXPECT_EQ(Properties["BoneRotations"]["Elbow"]["Roll"], 90.0);
    EXPECT_EQ(Properties["ForcedLodModel"], 1);
    EXPECT_EQ(Properties["VisibilityBasedAnimTickOption"], "OnlyTickPoseWhenRendered");

    World->DestroyWorld();
    FAssetFiles::UnloadGamePackages();
    UWorld* Loaded = FLevelFiles::LoadLevel("/Game/Maps/Posed", Error);
    ASSERT_NE(Loaded, nullptr) << Error;
    ASSERT_EQ(Loaded->GetActors().size(), 1u);
    auto* LoadedActor = Cast<ASkeletalMeshActor>(Loaded->GetActors()[0]);
    ASSERT_NE(LoadedActor, nullptr);
    USkeletalMeshComponent* LoadedComponent = LoadedActor->GetSkeletalMeshComponent();
    ASSERT_NE(LoadedComponent->GetSkeletalMeshAsset(), nullptr);
    EXPECT_NE(LoadedComponent->MeshObject, nullptr);
    EXPECT_EQ(LoadedComponent->GetForcedLOD(), 1);
    EXPECT_FALSE(LoadedComponent->IsMaterialSectionShown(1, 0));
    FRotator Rotation;
    ASSERT_TRUE(LoadedComponent->GetBoneRotationByName("Wrist", Rotation));
    EXPECT_EQ(Rotation, FRotator(30, 0, 0));
    const std::vector<FVector> Reloaded = LoadedComponent->GetSkinnedVertexPositions(0);
    ASSERT_EQ(Reloaded.size(), Posed.size());
    for (size_t V = 0; V < Posed.size(); ++V)
    {
        ASSERT_TRUE(Reloaded[V].Equals(Posed[V], 1e-4)) << "vertex " << V;
    }
    // The pose moved the arm's tip (the centre of the top cap, after the side's 13 x 13 vertices) from 150 cm
    // up: the wrist (100 cm up) pitched it 30 degrees back, then the elbow (50 cm up) rolled it onto the
    // side.
    const size_t Tip = 13 * 13;
    EXPECT_TRUE(Posed[Tip].Equals(FVector(-25, 50 + 50 * std::cos(UE_PI / 6), 50), 1e-3))
        << Posed[Tip].ToString();
    LoadedComponent->ResetBoneRotations();
    EXPECT_TRUE(LoadedComponent->GetSkinnedVertexPositions(0)[Tip].Equals(FVector(0, 0, 150), 1e-3));
}

TEST_F(SkeletalAssetsTest, BadSkeletalDataInALevelNamesTheFileAndThePath)
{
    ASSERT_NE(ImportArm(), nullptr);
    struct FCase
    {
        const char* Name;
        const char* Properties;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"UnknownBone",
         R"({"SkinnedAsset": "/Game/Meshes/SK_Arm.SK_Arm", "BoneRotations": {"Knee": {"Yaw": 10}}})",
         "/actors/0/components/0/properties/BoneRotations/Knee: the skeleton of /Game/Meshes/SK_Arm.SK_Arm "
         "has no "
         "bone named \"Knee\""},
        {"PoseWithoutMesh", R"({"BoneRotations": {"Elbow": {"Yaw": 10}}})",
         "/actors/0/components/0/properties/BoneRotations/Elbow: a bone is turned but the component draws no "
         "skeletal mesh"},
        {"SectionOutOfRange",
         R"({"SkinnedAsset": "/Game/Meshes/SK_Arm.SK_Arm",
             "HiddenMaterialSections": [{"LODIndex": 0, "MaterialID": 1, "SectionIndex": 7}]})",
         "/actors/0/components/0/properties/HiddenMaterialSections/0/SectionIndex: LOD 0 of "
         "/Game/Meshes/SK_Arm.SK_Arm has 2 sections, so 7 is out of range"},
        {"LODOutOfRange",
         R"({"SkinnedAsset": "/Game/Meshes/SK_Arm.SK_Arm",
             "HiddenMaterialSections": [{"LODIndex": 2, "MaterialID": 1, "SectionIndex": 0}]})",
         "/actors/0/components/0/properties/HiddenMaterialSections/0/LODIndex"},
        {"NotAMesh", R"({"SkinnedAsset": "/Game/Maps/Nothing.Nothing"})",
         "/actors/0/components/0/properties/SkinnedAsset"},
    };
    for (const FCase& Case : Cases)
    {
        const fs::path File = Project / "Content/Maps" / (std::string(Case.Name) + ".level.json");
        fs::create_directories(File.parent_path());
        std::ofstream(File) << R"({"format": "tarvix.level", "version": 1, "actors": [
            {"name": "Arm", "class": "SkeletalMeshActor", "root": "SkeletalMeshComponent0",
             "components": [{"name": "SkeletalMeshComponent0", "class": "SkeletalMeshComponent", "parent": null,
                             "properties": )" +
                                   std::string(Case.Properties) + "}]}]}";
        std::string Error;
        EXPECT_EQ(FLevelFiles::LoadLevel(std::string("/Game/Maps/") + Case.Name, Error), nullptr)
            << Case.Name;
        EXPECT_EQ(Error.rfind(File.string() + ": ", 0), 0u) << Error;
        EXPECT_NE(Error.find(Case.Expected), std::string::npos) << Case.Name << ": " << Error;
    }
}
