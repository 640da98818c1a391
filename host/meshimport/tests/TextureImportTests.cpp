// Base-colour textures read with mesh files: decoding, where images may come from, and images that cannot be
// used.

#include "meshimport/ConfinedPath.h"
#include "meshimport/ImageDecode.h"
#include "meshimport/MeshImport.h"
#include "meshimport/tests/ImageFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;
using namespace ImageFixtures;
using FJson = nlohmann::json;

// What the secret file outside the mesh's folder holds; no message may show it.
constexpr const char* Secret = "SECRET-PAYLOAD-7f3a";

std::vector<uint8_t> BGRAOf(const std::vector<uint8_t>& RGBA)
{
    std::vector<uint8_t> Out(RGBA);
    for (size_t I = 0; I < Out.size(); I += 4)
    {
        std::swap(Out[I], Out[I + 2]);
    }
    return Out;
}

class TextureImport : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Root = fs::temp_directory_path() / ("tarvix_textures_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Root);
        Folder = Root / "mesh";
        fs::create_directories(Folder);
        WriteText(Root / "secret.png", Secret);
        Png = EncodePng(2, 2, TwoByTwoRGBA());
    }
    void TearDown() override { fs::remove_all(Root); }

    std::string WriteQuadGltf(const std::vector<FJson>& Images, int TexCoord = 0,
                              const std::string& Name = "quad.gltf")
    {
        WriteText(Folder / Name, TexturedQuadGltf(Images, Png, TexCoord));
        return (Folder / Name).string();
    }

    FImportedMesh Import(const std::string& Path, FMeshImportOptions Options = {})
    {
        FImportedMesh Mesh;
        std::string Error;
        EXPECT_TRUE(ImportMeshFile(Path, Options, Mesh, Error)) << Error;
        return Mesh;
    }

    fs::path Root;
    fs::path Folder;
    std::vector<uint8_t> Png;
};
} // namespace

TEST(ImageDecode, PngAndJpegBecomeBGRATopRowFirst)
{
    FDecodedImage Image;
    std::string Error;
    const std::vector<uint8_t> Png = EncodePng(2, 2, TwoByTwoRGBA());
    ASSERT_TRUE(DecodeImage(Png.data(), Png.size(), Image, Error)) << Error;
    EXPECT_EQ(Image.Width, 2);
    EXPECT_EQ(Image.Height, 2);
    EXPECT_EQ(Image.BGRA, BGRAOf(TwoByTwoRGBA()));

    // 16 x 16, the top half orange, the bottom half blue; JPEG is lossy, so within a few levels.
    std::vector<uint8_t> RGB;
    for (int Y = 0; Y < 16; ++Y)
    {
        for (int X = 0; X < 16; ++X)
        {
            const uint8_t Texel[3] = {uint8_t(Y < 8 ? 250 : 10), uint8_t(Y < 8 ? 130 : 40),
                                      uint8_t(Y < 8 ? 20 : 200)};
            RGB.insert(RGB.end(), Texel, Texel + 3);
        }
    }
    const std::vector<uint8_t> Jpeg = EncodeJpeg(16, 16, RGB);
    EXPECT_EQ(SniffImageFormat(Jpeg.data(), Jpeg.size()), EImageFileFormat::Jpeg);
    ASSERT_TRUE(DecodeImage(Jpeg.data(), Jpeg.size(), Image, Error)) << Error;
    ASSERT_EQ(Image.BGRA.size(), 16u * 16u * 4u);
    const uint8_t* Top = &Image.BGRA[(2 * 16 + 3) * 4];
    const uint8_t* Bottom = &Image.BGRA[(13 * 16 + 3) * 4];
    EXPECT_NEAR(Top[2], 250, 4); // R
    EXPECT_NEAR(Top[1], 130, 4); // G
    EXPECT_NEAR(Top[0], 20, 4);  // B
    EXPECT_EQ(Top[3], 255);
    EXPECT_NEAR(Bottom[0], 200, 4);
    EXPECT_NEAR(Bottom[2], 10, 4);
}

TEST(ImageDecode, BrokenTruncatedAndOversizedImagesAreRefused)
{
    const std::vector<uint8_t> Png = EncodePng(2, 2, TwoByTwoRGBA());
    const std::vector<uint8_t> Jpeg = EncodeJpeg(8, 8, std::vector<uint8_t>(8 * 8 * 3, 90));
    const std::vector<uint8_t> Wide = EncodePng(16385, 1, std::vector<uint8_t>(16385 * 4, 7));
    const std::vector<uint8_t> Eleven = EncodePng(11, 10, std::vector<uint8_t>(11 * 10 * 4, 7));
    std::vector<uint8_t> Flipped = Png;
    Flipped[Flipped.size() / 2] ^= 0xFF; // inside the compressed data, so its check fails
    const struct
    {
        const char* Case;
        std::vector<uint8_t> Bytes;
        FImageLimits Limits;
        const char* Expected;
    } Cases[] = {
        {"not an image", {'h', 'e', 'l', 'l', 'o'}, {}, "it is not a PNG or JPEG image"},
        {"empty", {}, {}, "the image is empty"},
        {"truncated PNG",
         std::vector<uint8_t>(Png.begin(), Png.begin() + Png.size() - 20),
         {},
         "the PNG data is damaged"},
        {"damaged PNG", Flipped, {}, "the PNG data is damaged"},
        {"PNG header only",
         std::vector<uint8_t>(Png.begin(), Png.begin() + 12),
         {},
         "the PNG data is damaged"},
        {"truncated JPEG",
         std::vector<uint8_t>(Jpeg.begin(), Jpeg.begin() + Jpeg.size() / 2),
         {},
         "the JPEG data is damaged"},
        {"JPEG header only",
         std::vector<uint8_t>(Jpeg.begin(), Jpeg.begin() + 4),
         {},
         "the JPEG data is damaged"},
        {"too wide", Wide, {}, "the image is 16385 x 1 pixels; images over 16384 pixels on a side"},
        {"too many texels",
         Eleven,
         {16384, 100},
         "the image is 11 x 10 pixels; images over 16384 pixels on a side or 100 texels"},
    };
    for (const auto& Case : Cases)
    {
        FDecodedImage Image;
        Image.Width = 3;
        Image.BGRA.resize(12);
        std::string Error;
        EXPECT_FALSE(DecodeImage(Case.Bytes.data(), Case.Bytes.size(), Image, Error, Case.Limits))
            << Case.Case;
        EXPECT_NE(Error.find(Case.Expected), std::string::npos) << Case.Case << ": " << Error;
        EXPECT_TRUE(Image.IsEmpty() && Image.Width == 0) << Case.Case;
    }
}

TEST_F(TextureImport, GltfImagesFromFilesDataUrisAndBufferViews)
{
    WriteBytes(Folder / "tex dir/checker.png", Png);
    const std::vector<uint8_t> Jpeg = EncodeJpeg(8, 4, std::vector<uint8_t>(8 * 4 * 3, 200));
    WriteBytes(Folder / "photo.jpg", Jpeg);
    const std::string Path = WriteQuadGltf({{{"uri", "tex%20dir/checker.png"}},
                                            {{"uri", "data:image/png;base64," + Base64(Png)}},
                                            {{"bufferView", "png"}},
                                            {{"uri", "photo.jpg"}},
                                            {{"uri", "tex dir/checker.png"}}},
                                           1);
    const FImportedMesh Mesh = Import(Path);
    EXPECT_TRUE(Mesh.TextureWarnings.empty()) << Mesh.TextureWarnings[0];
    ASSERT_EQ(Mesh.Materials.size(), 5u);
    ASSERT_EQ(Mesh.Textures.size(), 4u); // the two references to checker.png share one texture
    EXPECT_EQ(Mesh.Materials[4].BaseColorTexture, Mesh.Materials[0].BaseColorTexture);
    for (int I = 0; I < 3; ++I)
    {
        const FImportedMaterial& Material = Mesh.Materials[I];
        EXPECT_EQ(Material.Name, "M" + std::to_string(I));
        EXPECT_EQ(Material.BaseColorUVChannel, 1u);
        EXPECT_FLOAT_EQ(Material.BaseColor.G, 0.25f);
        ASSERT_GE(Material.BaseColorTexture, 0) << I;
        const FImportedTexture& Texture = Mesh.Textures[Material.BaseColorTexture];
        EXPECT_EQ(Texture.Format, EImageFileFormat::Png);
        EXPECT_EQ(Texture.Image.BGRA, BGRAOf(TwoByTwoRGBA())) << I;
        // A file of its own is kept by its path; an embedded image by its bytes.
        EXPECT_EQ(Texture.RelativePath, I == 0 ? "tex dir/checker.png" : "") << I;
        EXPECT_EQ(Texture.EmbeddedBytes, I == 0 ? std::vector<uint8_t>() : Png) << I;
    }
    const FImportedTexture& Photo = Mesh.Textures[Mesh.Materials[3].BaseColorTexture];
    EXPECT_EQ(Photo.Format, EImageFileFormat::Jpeg);
    EXPECT_EQ(Photo.Image.Width, 8);
    EXPECT_EQ(Photo.Image.Height, 4);
    EXPECT_EQ(Photo.SourceFile, fs::canonical(Folder / "photo.jpg").string());

    // Without reading textures the materials still say what they name.
    FMeshImportOptions Options;
    Options.bReadTextures = false;
    const FImportedMesh Plain = Import(Path, Options);
    EXPECT_TRUE(Plain.Textures.empty() && Plain.TextureWarnings.empty());
    EXPECT_TRUE(Plain.Materials[0].bNamesBaseColorTexture);
    EXPECT_EQ(Plain.Materials[0].BaseColorTexture, -1);
}

TEST_F(TextureImport, ObjMapKdWithItsDiffuseColourAndWindowsSeparators)
{
    WriteBytes(Folder / "maps/checker.png", Png);
    WriteText(Folder / "quad.obj", "mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                                   "usemtl Painted\nf 1/1 2/2 3/3\nusemtl Plain\nf 1/1 3/3 2/2\n");
    WriteText(Folder / "quad.mtl",
              "newmtl Painted\nKd 1 0.5 0.25\nmap_Kd maps\\checker.png\n\nnewmtl Plain\nKd 0.1 0.2 0.3\n");
    const FImportedMesh Mesh = Import((Folder / "quad.obj").string());
    ASSERT_EQ(Mesh.Materials.size(), 2u);
    EXPECT_EQ(Mesh.Materials[0].Name, "Painted");
    EXPECT_FLOAT_EQ(Mesh.Materials[0].BaseColor.B, 0.25f);
    ASSERT_EQ(Mesh.Materials[0].BaseColorTexture, 0);
    EXPECT_EQ(Mesh.Textures[0].RelativePath, "maps/checker.png");
    EXPECT_EQ(Mesh.Textures[0].Image.BGRA, BGRAOf(TwoByTwoRGBA()));
    EXPECT_FALSE(Mesh.Materials[1].bNamesBaseColorTexture);
    EXPECT_FLOAT_EQ(Mesh.Materials[1].BaseColor.R, 0.1f);
    EXPECT_TRUE(Mesh.TextureWarnings.empty());
}

TEST_F(TextureImport, ImagesOutsideTheMeshFolderAreNeverRead)
{
    fs::create_symlink(Root / "secret.png", Folder / "link.png");
    fs::create_symlink(Root, Folder / "up");
    WriteBytes(Folder / "inside.png", Png);
    fs::create_symlink(Folder / "inside.png", Folder / "alias.png"); // a link that stays inside is fine
    const std::string Absolute = (Root / "secret.png").string();
    const struct
    {
        std::string Reference;
        const char* Expected;
    } Cases[] = {
        {"../secret.png", "leads out of the mesh file's folder through '..'"},
        {"sub/../../secret.png", "leads out of the mesh file's folder through '..'"},
        {"..\\secret.png", "leads out of the mesh file's folder through '..'"},
        {"%2E%2E/secret.png", "leads out of the mesh file's folder through '..'"},
        {Absolute, "it is an absolute path"},
        {"C:\\Users\\secret.png", "it is an absolute path"},
        {"file://" + Absolute, "it is a URI of the 'file' scheme"},
        {"link.png", "leads out of the mesh file's folder through a symbolic link"},
        {"up/secret.png", "leads out of the mesh file's folder through a symbolic link"},
    };
    std::vector<FJson> Images;
    for (const auto& Case : Cases)
    {
        Images.push_back({{"uri", Case.Reference}});
    }
    Images.push_back({{"uri", "alias.png"}});
    const FImportedMesh Mesh = Import(WriteQuadGltf(Images));
    ASSERT_EQ(Mesh.Materials.size(), std::size(Cases) + 1);
    ASSERT_EQ(Mesh.TextureWarnings.size(), std::size(Cases));
    for (size_t I = 0; I < std::size(Cases); ++I)
    {
        const std::string& Warning = Mesh.TextureWarnings[I];
        EXPECT_EQ(Mesh.Materials[I].BaseColorTexture, -1) << Cases[I].Reference;
        EXPECT_NE(Warning.find(Cases[I].Expected), std::string::npos) << Warning;
        EXPECT_NE(Warning.find("material 'M" + std::to_string(I) + "'"), std::string::npos) << Warning;
        EXPECT_EQ(Warning.find(Secret), std::string::npos) << Warning;
    }
    ASSERT_EQ(Mesh.Textures.size(), 1u);
    EXPECT_EQ(Mesh.Textures[0].RelativePath, "alias.png");
}

TEST_F(TextureImport, BadImagesLeaveTheMaterialWithItsColourAndAWarning)
{
    WriteText(Folder / "broken.png", "this is not an image");
    WriteBytes(Folder / "truncated.png", std::vector<uint8_t>(Png.begin(), Png.begin() + Png.size() - 20));
    WriteBytes(Folder / "large.png", EncodePng(5, 4, std::vector<uint8_t>(5 * 4 * 4, 1)));
    fs::create_directories(Folder / "folder.png");
    const std::string Path = WriteQuadGltf({{{"uri", "missing.png"}},
                                            {{"uri", "broken.png"}},
                                            {{"uri", "truncated.png"}},
                                            {{"uri", "large.png"}},
                                            {{"uri", "folder.png"}},
                                            {{"uri", "data:image/png;base64," + Base64({1, 2, 3, 4})}}},
                                           /*TexCoord=*/0);
    FMeshImportOptions Options;
    Options.TextureLimits.MaxTexels = 16;
    const FImportedMesh Mesh = Import(Path, Options);
    const char* Reasons[] = {"the file does not exist",       "it is not a PNG or JPEG image",
                             "the PNG data is damaged",       "the image is 5 x 4 pixels",
                             "it is a directory, not a file", "it is not a PNG or JPEG image"};
    ASSERT_EQ(Mesh.TextureWarnings.size(), std::size(Reasons));
    EXPECT_TRUE(Mesh.Textures.empty());
    EXPECT_EQ(Mesh.NumTriangles(), 12u); // the mesh itself imports whole
    for (size_t I = 0; I < std::size(Reasons); ++I)
    {
        const std::string& Warning = Mesh.TextureWarnings[I];
        EXPECT_NE(Warning.find("Mesh file '" + Path + "', material 'M" + std::to_string(I) + "'"),
                  std::string::npos)
            << Warning;
        EXPECT_NE(Warning.find(Reasons[I]), std::string::npos) << Warning;
        EXPECT_NE(Warning.find("the material keeps its constant base colour"), std::string::npos) << Warning;
        EXPECT_EQ(Mesh.Materials[I].BaseColorTexture, -1);
        EXPECT_FLOAT_EQ(Mesh.Materials[I].BaseColor.B, 1.0f);
    }
    EXPECT_NE(Mesh.TextureWarnings[5].find("embedded image"), std::string::npos) << Mesh.TextureWarnings[5];
}

TEST(ExampleTexture, TheCheckerCubeCarriesItsTextureInEveryFormat)
{
    std::vector<uint8_t> File;
    std::string Error;
    ASSERT_TRUE(ReadImageFileBytes(TEST_MESH_DIR "/Checker.png", File, Error)) << Error;
    for (const char* Name : {"CheckerCube.gltf", "CheckerCube.glb", "CheckerCube.obj"})
    {
        FImportedMesh Mesh;
        ASSERT_TRUE(ImportMeshFile(std::string(TEST_MESH_DIR "/") + Name, {}, Mesh, Error)) << Error;
        ASSERT_EQ(Mesh.Materials.size(), 1u) << Name;
        EXPECT_EQ(Mesh.Materials[0].Name, "Checker");
        ASSERT_EQ(Mesh.Materials[0].BaseColorTexture, 0) << Name;
        const FImportedTexture& Texture = Mesh.Textures[0];
        ASSERT_EQ(Texture.Image.Width, 64);
        ASSERT_EQ(Texture.Image.Height, 64);
        auto Texel = [&](int X, int Y)
        {
            const uint8_t* At = &Texture.Image.BGRA[(Y * 64 + X) * 4];
            return std::vector<uint8_t>(At, At + 4);
        };
        EXPECT_EQ(Texel(0, 0), (std::vector<uint8_t>{30, 30, 200, 255})) << Name; // the red square, top left
        EXPECT_EQ(Texel(8, 0), (std::vector<uint8_t>{40, 40, 40, 255})) << Name;
        EXPECT_EQ(Texel(63, 63), (std::vector<uint8_t>{230, 230, 230, 255})) << Name;
        // The .glb embeds the very bytes of the file the others name.
        const bool bEmbedded = std::string(Name).ends_with(".glb");
        EXPECT_EQ(Texture.RelativePath, bEmbedded ? "" : "Checker.png") << Name;
        EXPECT_EQ(Texture.EmbeddedBytes, bEmbedded ? File : std::vector<uint8_t>()) << Name;
    }
}

TEST(ConfinedPath, ParentStepsMayStayInsideTheRootWhenAllowed)
{
    const fs::path Root = fs::temp_directory_path() / ("tarvix_confined_" + std::to_string(::getpid()));
    fs::remove_all(Root);
    WriteText(Root / "Content/Textures/wood.png", "x");
    WriteText(Root / "outside.png", "x");
    fs::create_directories(Root / "Content/Meshes");
    const FConfinement Content{Root / "Content", Root / "Content/Meshes", "the Content folder", true};
    fs::path File;
    std::string Relative, Error;
    EXPECT_TRUE(ResolveConfinedFile(Content, "../Textures/wood.png", File, Relative, Error)) << Error;
    EXPECT_EQ(File, fs::canonical(Root / "Content/Textures/wood.png"));
    EXPECT_EQ(Relative, "../Textures/wood.png");
    EXPECT_FALSE(ResolveConfinedFile(Content, "../../outside.png", File, Relative, Error));
    EXPECT_NE(Error.find("leads out of the Content folder through '..'"), std::string::npos) << Error;
    EXPECT_TRUE(File.empty());
    fs::remove_all(Root);
}
