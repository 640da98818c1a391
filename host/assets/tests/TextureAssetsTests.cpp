// Textures imported with meshes: texture and material assets, their files, and images that cannot be used.

#include "assets/AssetFiles.h"
#include "assets/TextureAssets.h"

#include "core/Log.h"
#include "core/Paths.h"
#include "meshimport/MeshImport.h"
#include "meshimport/tests/ImageFixtures.h"
#include "world/Material.h"
#include "world/MaterialInstanceConstant.h"
#include "world/StaticMesh.h"
#include "world/Texture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace ImageFixtures;
using FJson = nlohmann::json;

namespace
{
constexpr const char* Secret = "SECRET-PAYLOAD-51c2";

std::vector<uint8_t> TwoByTwoBGRA()
{
    std::vector<uint8_t> Texels = TwoByTwoRGBA();
    for (size_t I = 0; I < Texels.size(); I += 4)
    {
        std::swap(Texels[I], Texels[I + 2]);
    }
    return Texels;
}

class TextureAssetsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FAssetFiles::UnloadGamePackages();
        Root = fs::temp_directory_path() / ("tarvix_texture_assets_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Root);
        Project = Root / "Project";
        Content = Project / "Content";
        fs::create_directories(Content);
        FPaths::SetProjectDir(Project.string());
        FAssetFiles::InstallLoader();
        Png = EncodePng(2, 2, TwoByTwoRGBA());
        Sink = FLog::AddSink(
            [this](const FLogCategory&, ELogVerbosity Verbosity, const std::string& Message)
            {
                if (Verbosity == ELogVerbosity::Warning)
                {
                    Warnings.push_back(Message);
                }
            });
    }
    void TearDown() override
    {
        FLog::RemoveSink(Sink);
        FAssetFiles::UnloadGamePackages();
        fs::remove_all(Root);
    }

    FJson ReadJson(const fs::path& Path)
    {
        std::ifstream Stream(Path);
        return FJson::parse(Stream);
    }

    fs::path Root, Project, Content;
    std::vector<uint8_t> Png;
    std::vector<std::string> Warnings;
    int Sink = 0;
};
} // namespace

TEST_F(TextureAssetsTest, ImportedTexturesBecomeAssetsBesideTheMeshAndLoadAgain)
{
    // Outside the project: a quad whose materials take a file in a subfolder, an embedded image, a missing
    // file; the last has no texture.
    const fs::path Source = Root / "Source";
    WriteBytes(Source / "maps/checker.png", Png);
    FJson Document = FJson::parse(TexturedQuadGltf(
        {{{"uri", "maps/checker.png"}}, {{"bufferView", "png"}}, {{"uri", "missing.png"}}, {{"uri", "x"}}},
        Png));
    Document["materials"][3].erase("pbrMetallicRoughness");
    WriteText(Source / "Quad.gltf", Document.dump());

    std::string Error;
    UStaticMesh* Mesh = FAssetFiles::ImportStaticMesh((Source / "Quad.gltf").string(), "/Game/Meshes",
                                                      "SM_Quad", false, Error);
    ASSERT_NE(Mesh, nullptr) << Error;
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_NE(Warnings[0].find("Mesh file '" + (Source / "Quad.gltf").string() + "', material 'M2'"),
              std::string::npos)
        << Warnings[0];
    EXPECT_NE(Warnings[0].find("'missing.png' is not used: the file does not exist"), std::string::npos)
        << Warnings[0];

    // Asset names keep only what a package name may hold.
    EXPECT_EQ(FTextureAssets::DerivedAssetName("T_", "SM_Crate", "Painted.Wood 2/ü"),
              "T_Crate_Painted_Wood_2___");

    // Slots 0 and 1 draw their textures; 2 its constant colour; 3 (no texture in the file) stays empty.
    ASSERT_EQ(Mesh->GetNumMaterials(), 4);
    UMaterial* FromFile = Cast<UMaterial>(Mesh->GetMaterial(0));
    UMaterial* Embedded = Cast<UMaterial>(Mesh->GetMaterial(1));
    UMaterial* Untextured = Cast<UMaterial>(Mesh->GetMaterial(2));
    ASSERT_TRUE(FromFile && Embedded && Untextured);
    EXPECT_EQ(Mesh->GetMaterial(3), nullptr);
    EXPECT_EQ(FromFile->GetPathName(), "/Game/Meshes/M_Quad_M0.M_Quad_M0");
    EXPECT_EQ(Untextured->GetBaseColorTexture(), nullptr);
    EXPECT_EQ(Untextured->BaseColor, FLinearColor(0.5f, 0.25f, 1.0f, 1.0f));
    auto* Checker = dynamic_cast<UTexture2D*>(FromFile->GetBaseColorTexture());
    ASSERT_NE(Checker, nullptr);
    EXPECT_EQ(Checker->GetPathName(), "/Game/Meshes/T_Quad_M0.T_Quad_M0");
    EXPECT_TRUE(Checker->SRGB);
    EXPECT_EQ(Checker->SizeX, 2);
    EXPECT_EQ(Checker->GetPixelFormat(), PF_B8G8R8A8);
    EXPECT_EQ(Checker->GetMips()[0].Bytes, TwoByTwoBGRA());

    // The image files sit beside the asset files, which name them; the size is the image's, not saved.
    EXPECT_TRUE(fs::exists(Content / "Meshes/maps/checker.png"));
    EXPECT_TRUE(fs::exists(Content / "Meshes/T_Quad_M1.png"));
    const FJson Texture = ReadJson(Content / "Meshes/T_Quad_M0.asset.json");
    EXPECT_EQ(Texture["class"], "Texture2D");
    EXPECT_EQ(Texture["source_files"], FJson::array({"maps/checker.png"}));
    EXPECT_FALSE(Texture["properties"].contains("SizeX")) << Texture.dump();
    EXPECT_EQ(ReadJson(Content / "Meshes/T_Quad_M1.asset.json")["source_files"],
              FJson::array({"T_Quad_M1.png"}));
    EXPECT_EQ(ReadJson(Content / "Meshes/M_Quad_M0.asset.json")["properties"]["BaseColorTexture"],
              "/Game/Meshes/T_Quad_M0.T_Quad_M0");

    // The UVs the texture is read at reach the mesh description as the file has them.
    FImportedMesh Imported;
    ASSERT_TRUE(ImportMeshFile((Source / "Quad.gltf").string(), {}, Imported, Error)) << Error;
    const FMeshDescription& Description = *Mesh->GetMeshDescription(0);
    ASSERT_EQ(Description.NumUVChannels(), 2);
    for (int32_t Instance = 0; Instance < Description.NumVertexInstances(); ++Instance)
    {
        EXPECT_EQ(Description.VertexInstanceUVs[0][Instance].X, Imported.InstanceUVs[0][Instance].X);
        EXPECT_EQ(Description.VertexInstanceUVs[0][Instance].Y, Imported.InstanceUVs[0][Instance].Y);
    }

    // From the files alone: the mesh, its materials and their textures with their pixels.
    FAssetFiles::UnloadGamePackages();
    UStaticMesh* Loaded = Cast<UStaticMesh>(FAssetFiles::LoadAsset("/Game/Meshes/SM_Quad.SM_Quad", Error));
    ASSERT_NE(Loaded, nullptr) << Error;
    for (int32_t Slot : {0, 1})
    {
        const UMaterialInterface* Material = Loaded->GetMaterial(Slot);
        ASSERT_NE(Material, nullptr);
        const UTexture* LoadedTexture = Material->GetBaseColorTexture();
        ASSERT_NE(LoadedTexture, nullptr) << Slot;
        ASSERT_TRUE(LoadedTexture->HasPixels()) << Slot;
        EXPECT_EQ(LoadedTexture->GetMips()[0].Bytes, TwoByTwoBGRA()) << Slot;
        EXPECT_EQ(static_cast<const UTexture2D*>(LoadedTexture)->SizeY, 2);
    }
    EXPECT_EQ(Loaded->GetMaterial(2)->GetBaseColorTexture(), nullptr);
    EXPECT_EQ(Warnings.size(), 1u); // loading reads no mesh-file texture again

    // Saving a loaded texture writes the same file.
    ASSERT_TRUE(FAssetFiles::SaveAsset(Loaded->GetMaterial(0)->GetBaseColorTexture(), Error)) << Error;
    EXPECT_EQ(ReadJson(Content / "Meshes/T_Quad_M0.asset.json"), Texture);

    // The texture and material assets are checked before anything is written.
    FAssetFiles::UnloadGamePackages();
    fs::remove(Content / "Meshes/SM_Quad.asset.json");
    EXPECT_EQ(FAssetFiles::ImportStaticMesh((Source / "Quad.gltf").string(), "/Game/Meshes", "SM_Quad", false,
                                            Error),
              nullptr);
    EXPECT_NE(Error.find("the asset /Game/Meshes/M_Quad_M0.M_Quad_M0 already exists"), std::string::npos)
        << Error;
    EXPECT_FALSE(fs::exists(Content / "Meshes/SM_Quad.asset.json"));
    EXPECT_NE(FAssetFiles::ImportStaticMesh((Source / "Quad.gltf").string(), "/Game/Meshes", "SM_Quad", true,
                                            Error),
              nullptr)
        << Error;
}

TEST_F(TextureAssetsTest, TexturesWhoseImageCannotBeUsedLoadWithoutPixels)
{
    WriteBytes(Content / "Textures/wood.png", Png);
    WriteText(Content / "Meshes/broken.png", "not an image");
    WriteBytes(Content / "Meshes/truncated.png", std::vector<uint8_t>(Png.begin(), Png.end() - 20));
    WriteText(Project / "outside.png", Secret);
    fs::create_symlink(Project / "outside.png", Content / "Meshes/link.png");
    const struct
    {
        std::string Source;
        const char* Expected; // "" for an image that is read
    } Cases[] = {
        {"../Textures/wood.png", ""},
        {"missing.png", "the file does not exist"},
        {"broken.png", "it is not a PNG or JPEG image"},
        {"truncated.png", "the PNG data is damaged"},
        {"../../outside.png", "it leads out of the Content folder through '..'"},
        {(Project / "outside.png").string(), "it is an absolute path"},
        {"..\\..\\outside.png", "it leads out of the Content folder through '..'"},
        {"link.png", "it leads out of the Content folder through a symbolic link"},
    };
    int Index = 0;
    for (const auto& Case : Cases)
    {
        const std::string Name = "T_Case" + std::to_string(Index++);
        WriteText(Content / "Meshes" / (Name + ".asset.json"), FJson{{"format", "tarvix.asset"},
                                                                     {"version", 1},
                                                                     {"class", "Texture2D"},
                                                                     {"source_files", {Case.Source}}}
                                                                   .dump());
        Warnings.clear();
        std::string Error;
        auto* Texture = Cast<UTexture2D>(FAssetFiles::LoadAsset("/Game/Meshes/" + Name, Error));
        ASSERT_NE(Texture, nullptr) << Case.Source << ": " << Error;
        if (*Case.Expected == '\0')
        {
            EXPECT_TRUE(Texture->HasPixels());
            EXPECT_TRUE(Warnings.empty());
            continue;
        }
        EXPECT_FALSE(Texture->HasPixels()) << Case.Source;
        EXPECT_EQ(Texture->SizeX, 0);
        ASSERT_EQ(Warnings.size(), 1u) << Case.Source;
        EXPECT_NE(Warnings[0].find((Content / "Meshes" / (Name + ".asset.json")).string() +
                                   ": /source_files/0: the image '" + Case.Source +
                                   "' is not used: " + Case.Expected),
                  std::string::npos)
            << Warnings[0];
        EXPECT_NE(Warnings[0].find("; the texture has no pixels"), std::string::npos) << Warnings[0];
        EXPECT_EQ(Warnings[0].find(Secret), std::string::npos) << Warnings[0];
    }

    // A texture is read from one image; other assets but meshes have no source files.
    WriteText(
        Content / "Meshes/T_Two.asset.json",
        R"({"format": "tarvix.asset", "version": 1, "class": "Texture2D", "source_files": ["a.png", "b.png"]})");
    WriteText(Content / "Meshes/M_Files.asset.json",
              R"({"format": "tarvix.asset", "version": 1, "class": "Material", "source_files": ["a.png"]})");
    std::string Error;
    EXPECT_EQ(FAssetFiles::LoadAsset("/Game/Meshes/T_Two", Error), nullptr);
    EXPECT_NE(Error.find("T_Two.asset.json: /source_files: a texture is read from one image file"),
              std::string::npos)
        << Error;
    EXPECT_EQ(FAssetFiles::LoadAsset("/Game/Meshes/M_Files", Error), nullptr);
    EXPECT_NE(Error.find("/source_files: only static and skeletal meshes (from mesh files) and textures"),
              std::string::npos)
        << Error;
}
