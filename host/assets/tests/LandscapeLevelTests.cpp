// Landscapes in level files: a round trip keeps heights, holes, material instances (the generated ones are
// saved inside their component) and proxies without a root; broken data names the file and the JSON path.

#include "assets/AssetFiles.h"
#include "assets/LevelFiles.h"

#include "core/Paths.h"
#include "world/Landscape.h"
#include "world/LandscapeComponent.h"
#include "world/LandscapeEditing.h"
#include "world/Material.h"
#include "world/MaterialInstanceConstant.h"
#include "world/MeshDescription.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class LandscapeLevelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FAssetFiles::UnloadGamePackages();
        Project =
            fs::temp_directory_path() / ("tarvix_landscape_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Project);
        fs::create_directories(Project / "Content");
        FPaths::SetProjectDir(Project.string());
        FAssetFiles::InstallLoader();
    }
    void TearDown() override { fs::remove_all(Project); }

    void WriteFile(const std::string& Relative, const std::string& Text)
    {
        const fs::path Path = Project / "Content" / Relative;
        fs::create_directories(Path.parent_path());
        std::ofstream(Path) << Text;
    }
    nlohmann::json ReadFile(const std::string& Relative)
    {
        std::ifstream Stream(Project / "Content" / Relative);
        return nlohmann::json::parse(Stream);
    }

    fs::path Project;
};

template <class T> T* InLevel(const std::string& Level, const std::string& Path)
{
    return Cast<T>(FindObjectByPath("/Game/Maps/" + Level + "." + Level + ":PersistentLevel." + Path));
}
} // namespace

TEST_F(LandscapeLevelTest, LandscapesRoundTripWithHolesMaterialInstancesAndRootlessProxies)
{
    WriteFile("Materials/M_Ground.asset.json",
              R"({"format": "tarvix.asset", "version": 1, "class": "Material", "properties": {}})");
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "Terrain", &Error);
    ASSERT_NE(World, nullptr) << Error;

    // Two components of 7 quads on a ramp, one hole, instances on the first component only.
    std::vector<uint16_t> Heights;
    for (int Y = 0; Y <= 7; ++Y)
    {
        for (int X = 0; X <= 14; ++X)
        {
            Heights.push_back(static_cast<uint16_t>(32768 + 100 * X + 7 * Y));
        }
    }
    ALandscape* Landscape = FLandscapeEditing::CreateLandscape(
        World, FTransform(FQuat::Identity, FVector(0, 0, 100), FVector(100, 100, 100)), 2, 1, 7, &Heights,
        &Error);
    ASSERT_NE(Landscape, nullptr) << Error;
    Landscape->LandscapeMaterial =
        Cast<UMaterialInterface>(FAssetFiles::LoadAsset("/Game/Materials/M_Ground", Error));
    ASSERT_NE(Landscape->LandscapeMaterial, nullptr) << Error;
    ASSERT_EQ(FLandscapeEditing::UpdateMaterialInstances(Landscape), 2);
    Landscape->LandscapeComponents[1]->MaterialInstances.clear();
    ASSERT_TRUE(FLandscapeEditing::SetHoles(Landscape->LandscapeComponents[1], {2, 3, 4, 4}, true));
    ALandscapeProxy* Proxy = World->SpawnActor<ALandscapeProxy>();
    ASSERT_NE(FLandscapeEditing::AddComponent(Proxy, 14, 0, 3), nullptr);
    FMeshDescription Before;
    ASSERT_TRUE(Landscape->ExportToRawMesh({}, Before));
    const std::string LandscapeName = Landscape->GetName();
    const std::string ProxyName = Proxy->GetName();
    ASSERT_TRUE(FLevelFiles::SaveLevel(World, Error)) << Error;
    const nlohmann::json First = ReadFile("Maps/Terrain.level.json");

    UWorld* Loaded = FLevelFiles::LoadLevel("/Game/Maps/Terrain", Error);
    ASSERT_NE(Loaded, nullptr) << Error;
    ALandscape* Again = InLevel<ALandscape>("Terrain", LandscapeName);
    ASSERT_NE(Again, nullptr);
    ASSERT_EQ(Again->LandscapeComponents.size(), 2u);
    ULandscapeComponent* Near = Again->LandscapeComponents[0];
    ULandscapeComponent* Far = Again->LandscapeComponents[1];
    ASSERT_TRUE(Near && Far);
    EXPECT_EQ(Near->GetLandscapeProxy(), Again);
    EXPECT_EQ(Far->SectionBaseX, 7);
    EXPECT_EQ(Far->GetHeight(0, 0), Near->GetHeight(7, 0));
    EXPECT_TRUE(Far->IsHole(3, 3));
    EXPECT_FALSE(Far->IsHole(3, 2));
    ASSERT_EQ(Near->MaterialInstances.size(), 1u);
    ASSERT_NE(Near->MaterialInstances[0], nullptr);
    EXPECT_EQ(Near->MaterialInstances[0]->GetOuter(), Near);
    EXPECT_EQ(Near->MaterialInstances[0]->GetParent()->GetPathName(), "/Game/Materials/M_Ground.M_Ground");
    EXPECT_TRUE(Far->MaterialInstances.empty()); // restored as saved: still none
    ALandscapeProxy* Rootless = InLevel<ALandscapeProxy>("Terrain", ProxyName);
    ASSERT_NE(Rootless, nullptr);
    EXPECT_EQ(Rootless->GetRootComponent(), nullptr);
    EXPECT_EQ(Rootless->LandscapeComponents.at(0)->ComponentSizeQuads, 3);

    FMeshDescription After;
    ASSERT_TRUE(Again->ExportToRawMesh({}, After));
    EXPECT_EQ(After.VertexPositions, Before.VertexPositions);
    EXPECT_EQ(After.TriangleVertexInstances, Before.TriangleVertexInstances);
    ASSERT_TRUE(FLevelFiles::SaveLevel(Loaded, Error)) << Error;
    EXPECT_EQ(ReadFile("Maps/Terrain.level.json"), First);
}

TEST_F(LandscapeLevelTest, BrokenLandscapeDataNamesTheFileAndTheJsonPath)
{
    struct FCase
    {
        const char* Component; // the properties of the landscape component (and its subobjects)
        const char* Expected;
    };
    const FCase Cases[] = {
        {R"("properties": {"HeightData": [32768, 32768, 32768]})",
         "/actors/0/components/0/properties: HeightData holds 3 samples where 7 quads a side need 64"},
        {R"("properties": {"ComponentSizeQuads": 1, "HeightData": [1, 2, 3, 4], "VisibilityData": [0, 255]})",
         "/actors/0/components/0/properties: VisibilityData holds 2 values where 1 quads a side need 1"},
        {R"("properties": {"ComponentSizeQuads": 0})",
         "/actors/0/components/0/properties: ComponentSizeQuads is 0, not a positive number of quads"},
        {R"("properties": {"ComponentSizeQuads": 1, "HeightData": [1, 2, 3, 70000]})",
         "/actors/0/components/0/properties/HeightData/3: "},
        {R"("subobjects": [{"name": "Inner", "class": "SceneComponent"}])",
         "/actors/0/components/0/subobjects/0/class: a SceneComponent cannot be held inside a component"},
        {R"("subobjects": [{"name": "MI", "class": "MaterialInstanceConstant", "properties": {"Parent": "/Game/Maps/Broken.Broken:PersistentLevel.Land.Piece.MI"}}])",
         "/actors/0/components/0/subobjects/0/properties: the parents of"},
    };
    for (const FCase& Case : Cases)
    {
        WriteFile(
            "Maps/Broken.level.json",
            std::string(
                R"({"format": "tarvix.level", "version": 1, "actors": [{"name": "Land", "class": "Landscape",
                      "components": [{"name": "Piece", "class": "LandscapeComponent", )") +
                Case.Component + "}]}]}");
        std::string Error;
        EXPECT_EQ(FLevelFiles::LoadLevel("/Game/Maps/Broken", Error), nullptr) << Case.Component;
        EXPECT_NE(Error.find("Broken.level.json: " + std::string(Case.Expected)), std::string::npos)
            << Case.Component << "\n"
            << Error;
    }
}
