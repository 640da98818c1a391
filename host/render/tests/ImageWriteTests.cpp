// Writing a texture's pixels to disk: PNG and EXR from the formats captures use, and the refusals.

#include "render/ImageWriteBlueprintLibrary.h"
#include "world/KismetRenderingLibrary.h"
#include "world/Texture.h"
#include "world/TextureExport.h"
#include "world/TexturePlatformData.h"
#include "world/TextureRenderTarget.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>

namespace
{
class ImageWriteTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Folder =
            std::filesystem::temp_directory_path() / ("tarvix-image-write-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    UTextureRenderTarget2D* Target(ETextureRenderTargetFormat Format, const std::vector<FLinearColor>& Pixels)
    {
        UTextureRenderTarget2D* Made = NewObject<UTextureRenderTarget2D>(nullptr, NAME_None, RF_Transient);
        Made->SizeX = 2;
        Made->SizeY = 2;
        Made->RenderTargetFormat = Format;
        EXPECT_TRUE(Made->WriteLinearColorPixels(Pixels));
        return Made;
    }
    std::string Path(const char* Name) const { return (Folder / Name).string(); }

    std::filesystem::path Folder;
    const std::vector<FLinearColor> Depths = {{10, 0, 0, 1}, {20, 0, 0, 1}, {30, 0, 0, 1}, {65504, 0, 0, 1}};
};

png_image ReadPngHeader(const std::string& File)
{
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_file(&Image, File.c_str());
    return Image;
}
} // namespace

TEST_F(ImageWriteTest, FloatDepthGivesAnExactExrAndASixteenBitPreview)
{
    UTextureRenderTarget2D* Depth = Target(RTF_R32f, Depths);
    std::string Error;
    FImageWriteOptions Options;
    ASSERT_TRUE(UImageWriteBlueprintLibrary::WriteTexture(Depth, Path("d.exr"), Options, Error)) << Error;
    Imf::InputFile File(Path("d.exr").c_str());
    ASSERT_NE(File.header().channels().findChannel("Y"), nullptr);
    std::vector<float> Read(4);
    Imf::FrameBuffer Frame;
    Frame.insert(
        "Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(Read.data()), sizeof(float), 2 * sizeof(float)));
    File.setFrameBuffer(Frame);
    File.readPixels(0, 1);
    EXPECT_EQ(Read, (std::vector<float>{10, 20, 30, 65504}));

    Options.Format = EDesiredImageFormat::PNG;
    ASSERT_TRUE(UImageWriteBlueprintLibrary::WriteTexture(Depth, Path("d.png"), Options, Error)) << Error;
    const png_image Header = ReadPngHeader(Path("d.png"));
    EXPECT_EQ(Header.width, 2u);
    EXPECT_EQ(Header.format & PNG_FORMAT_FLAG_COLOR, 0u);  // grey
    EXPECT_NE(Header.format & PNG_FORMAT_FLAG_LINEAR, 0u); // 16 bits
}

TEST_F(ImageWriteTest, ColourTargetsAndRefusals)
{
    const std::vector<FLinearColor> Colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    std::string Error;
    FImageWriteOptions Options;
    Options.Format = EDesiredImageFormat::PNG;
    EXPECT_TRUE(
        UImageWriteBlueprintLibrary::WriteTexture(Target(RTF_RGBA8, Colors), Path("c.png"), Options, Error));
    Options.Format = EDesiredImageFormat::EXR;
    EXPECT_TRUE(UImageWriteBlueprintLibrary::WriteTexture(Target(RTF_RGBA32f, Colors), Path("n.exr"), Options,
                                                          Error));
    EXPECT_NE(Imf::InputFile(Path("n.exr").c_str()).header().channels().findChannel("G"), nullptr);

    UTextureRenderTarget2D* Empty = NewObject<UTextureRenderTarget2D>(nullptr, NAME_None, RF_Transient);
    struct FCase
    {
        UTexture* Texture;
        EDesiredImageFormat Format;
        bool bOverwrite;
        const char* File;
        const char* Why;
    };
    const FCase Cases[] = {
        {nullptr, EDesiredImageFormat::PNG, true, "x.png", "no pixels"},
        {Empty, EDesiredImageFormat::PNG, true, "x.png", "no pixels"},
        {Target(RTF_RGBA8, Colors), EDesiredImageFormat::JPG, true, "x.jpg", "only PNG and EXR"},
        {Target(RTF_RGBA8, Colors), EDesiredImageFormat::PNG, false, "c.png", "exists"},
    };
    for (const FCase& Case : Cases)
    {
        Options.Format = Case.Format;
        Options.bOverwriteFile = Case.bOverwrite;
        Error.clear();
        EXPECT_FALSE(UImageWriteBlueprintLibrary::WriteTexture(Case.Texture, Path(Case.File), Options, Error))
            << Case.File;
        EXPECT_NE(Error.find(Case.Why), std::string::npos) << Error;
    }
    EXPECT_FALSE(std::filesystem::exists(Folder / "x.png"));
}

TEST_F(ImageWriteTest, TransientTexturesSaveAsPngOrExrByFormat)
{
    UTexture2D* Positions = UTexture2D::CreateTransient(2, 1, PF_A32B32G32R32F);
    float* Texels = static_cast<float*>(Positions->GetPlatformData()->Mips[0].BulkData.Lock(LOCK_READ_WRITE));
    const float Written[8] = {12.5f, -2.25f, 3.0f, 1.0f, 0, 0, 0, 0};
    std::memcpy(Texels, Written, sizeof(Written));
    Positions->GetPlatformData()->Mips[0].BulkData.Unlock();
    ASSERT_TRUE(Positions->UpdateResource());
    UKismetRenderingLibrary::ExportTexture2D(nullptr, Positions, Path("out"), "positions");
    Imf::InputFile File(Path("out/positions.exr").c_str());
    float Red[2] = {};
    Imf::FrameBuffer Frame;
    Frame.insert("R", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(Red), sizeof(float), 2 * sizeof(float)));
    File.setFrameBuffer(Frame);
    File.readPixels(0, 0);
    EXPECT_EQ(Red[0], 12.5f);

    const uint8_t Bgra[4] = {0, 0, 255, 255};
    UTexture2D* Colors = UTexture2D::CreateTransient(1, 1, PF_B8G8R8A8, NAME_None, Bgra);
    ASSERT_TRUE(Colors->UpdateResource());
    UKismetRenderingLibrary::ExportTexture2D(nullptr, Colors, Path("out"), "colors.png");
    EXPECT_EQ(ReadPngHeader(Path("out/colors.png")).width, 1u);

    // The wrong extension for the format, and a texture whose resource was never updated, write nothing.
    std::string Out;
    std::string Error;
    EXPECT_FALSE(TextureExport::SaveTexture(*Colors, Path("out/colors.exr"), Out, Error));
    EXPECT_NE(Error.find("saved as a .png file"), std::string::npos) << Error;
    EXPECT_FALSE(
        TextureExport::SaveTexture(*UTexture2D::CreateTransient(1, 1), Path("none.png"), Out, Error));
    EXPECT_NE(Error.find("no texels"), std::string::npos) << Error;
    EXPECT_FALSE(std::filesystem::exists(Path("none.png")));
}
