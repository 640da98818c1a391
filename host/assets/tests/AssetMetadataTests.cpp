// Asset metadata tags in asset files, copies named from elsewhere, and references rewritten when assets move.

#include "assets/AssetFiles.h"
#include "assets/AssetReferences.h"
#include "assets/AssetRegistry.h"

#include "core/Paths.h"
#include "object/Package.h"
#include "world/Material.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
class AssetMetadataTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FAssetFiles::UnloadGamePackages();
        Project =
            fs::temp_directory_path() / ("tarvix_metadata_" + std::to_string(::getpid()) + "_" +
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
} // namespace

TEST_F(AssetMetadataTest, TagsLoadSaveAndReachTheRegistry)
{
    WriteFile(
        "Materials/M_Tagged.asset.json",
        R"({"format": "tarvix.asset", "version": 1, "class": "Material", "metadata": {"Reviewed": "yes"}})");
    std::string Error;
    UObject* Material = FAssetFiles::LoadAsset("/Game/Materials/M_Tagged", Error);
    ASSERT_NE(Material, nullptr) << Error;
    EXPECT_EQ(FAssetFiles::GetMetadataTags(Material),
              (std::map<std::string, std::string>{{"Reviewed", "yes"}}));

    FAssetFiles::SetMetadataTags(Material, {{"Reviewed", "no"}, {"Owner", "props"}});
    ASSERT_TRUE(FAssetFiles::SaveAsset(Material, Error)) << Error;
    EXPECT_EQ(ReadFile("Materials/M_Tagged.asset.json")["metadata"],
              nlohmann::json({{"Owner", "props"}, {"Reviewed", "no"}}));

    // A copy elsewhere keeps the tags; the registry reads them from the file without loading it.
    ASSERT_TRUE(FAssetFiles::SaveAssetCopy(Material, "/Game/Other/M_Copy", Error)) << Error;
    const FAssetData Copy = FAssetRegistryQueries::FindAsset("/Game/Other/M_Copy.M_Copy");
    ASSERT_TRUE(Copy.IsValid());
    EXPECT_EQ(Copy.AssetClassPath.ToString(), "/Script/Engine.Material");
    EXPECT_EQ(FAssetRegistryQueries::TagsOf(Copy).at("Owner"), "props");
    EXPECT_EQ(FindPackage("/Game/Other/M_Copy"), nullptr);
}

TEST_F(AssetMetadataTest, BadMetadataIsRefusedWithItsPath)
{
    const std::pair<const char*, const char*> Rows[] = {
        {R"("metadata": ["Reviewed"])", "/metadata: expected an object of tags and their text values"},
        {R"("metadata": {"Reviewed": true})", "/metadata/Reviewed: expected text"},
    };
    for (const auto& [Metadata, Expect] : Rows)
    {
        SCOPED_TRACE(Metadata);
        FAssetFiles::UnloadGamePackages();
        WriteFile("Materials/M_Bad.asset.json",
                  std::string(R"({"format": "tarvix.asset", "version": 1, "class": "Material", )") +
                      Metadata + "}");
        std::string Error;
        EXPECT_EQ(FAssetFiles::LoadAsset("/Game/Materials/M_Bad", Error), nullptr);
        EXPECT_NE(Error.find(Expect), std::string::npos) << Error;
        EXPECT_NE(Error.find("M_Bad.asset.json"), std::string::npos) << Error;
    }
}

TEST(AssetReferencesTest, ReferencesToAMovedAssetTakeTheNewPath)
{
    const std::map<std::string, std::string> Renames{{"/Game/A/SM_Crate.SM_Crate", "/Game/B/SM_Box.SM_Box"}};
    const std::pair<nlohmann::json, nlohmann::json> Rows[] = {
        {"/Game/A/SM_Crate.SM_Crate", "/Game/B/SM_Box.SM_Box"},
        {"/Game/A/SM_Crate.SM_Crate:Sub", "/Game/B/SM_Box.SM_Box:Sub"},
        {"/Game/A/SM_Crate.SM_CrateBig", "/Game/A/SM_Crate.SM_CrateBig"}, // another asset that starts alike
        {"/Game/A/SM_Crate", "/Game/A/SM_Crate"},                         // a package name is no reference
        {nlohmann::json{{"StaticMesh", "/Game/A/SM_Crate.SM_Crate"}, {"Count", 2}},
         nlohmann::json{{"StaticMesh", "/Game/B/SM_Box.SM_Box"}, {"Count", 2}}},
        {nlohmann::json::array({"x", nlohmann::json::array({"/Game/A/SM_Crate.SM_Crate"})}),
         nlohmann::json::array({"x", nlohmann::json::array({"/Game/B/SM_Box.SM_Box"})})},
    };
    for (const auto& [Before, After] : Rows)
    {
        SCOPED_TRACE(Before.dump());
        nlohmann::json Document = Before;
        EXPECT_EQ(FAssetReferences::RewriteReferences(Document, Renames), Before != After);
        EXPECT_EQ(Document, After);
    }
}
