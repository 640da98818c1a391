#include "render/DepthImages.h"
#include "world/ImageUtils.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
// Decodes a PNG with libpng's simplified reader into the given format.
bool ReadPng(const std::vector<uint8_t>& Png, png_uint_32 Format, png_image& Image,
             std::vector<uint8_t>& Pixels)
{
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&Image, Png.data(), Png.size()))
    {
        return false;
    }
    Image.format = Format;
    Pixels.resize(PNG_IMAGE_SIZE(Image));
    return png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr) != 0;
}
} // namespace

TEST(ImageFiles, ColourPngsRoundTripThroughLibpngAndBadSizesAreRefused)
{
    std::vector<FColor> Pixels;
    for (int Index = 0; Index < 7 * 3; ++Index)
    {
        Pixels.push_back(FColor(static_cast<uint8_t>(Index * 11), static_cast<uint8_t>(255 - Index), 7,
                                static_cast<uint8_t>(Index * 5)));
    }
    std::vector<uint8_t> Png;
    ASSERT_TRUE(FImageUtils::PNGCompressImageArray(7, 3, Pixels, Png));
    png_image Image;
    std::vector<uint8_t> Decoded;
    ASSERT_TRUE(ReadPng(Png, PNG_FORMAT_BGRA, Image, Decoded));
    EXPECT_EQ(Image.width, 7u);
    EXPECT_EQ(Image.height, 3u);
    EXPECT_EQ(Decoded.size(), Pixels.size() * 4);
    EXPECT_EQ(std::memcmp(Decoded.data(), Pixels.data(), Decoded.size()), 0); // FColor is B, G, R, A

    std::string Error;
    EXPECT_FALSE(FImageUtils::PNGCompressImageArray(7, 4, Pixels, Png, &Error));
    EXPECT_TRUE(Png.empty());
    EXPECT_NE(Error.find("7 x 4"), std::string::npos) << Error;
}

TEST(ImageFiles, DepthPreviewsAreSixteenBitGreyPngs)
{
    const std::vector<float> Depths = {50, 100, 150, 300, INFINITY, 65504};
    const std::vector<uint16_t> Grey = DepthImages::DepthToGray16(Depths, 100, 300);
    EXPECT_EQ(Grey, (std::vector<uint16_t>{0, 0, 16384, 65535, 65535, 65535}));
    std::vector<uint8_t> Png;
    std::string Error;
    ASSERT_TRUE(DepthImages::EncodeGray16PNG(3, 2, Grey, Png, Error)) << Error;
    png_image Image;
    std::vector<uint8_t> Decoded;
    // The simplified reader gives 16-bit channels as linear values in native order.
    ASSERT_TRUE(ReadPng(Png, PNG_FORMAT_LINEAR_Y, Image, Decoded));
    ASSERT_EQ(Decoded.size(), 12u);
    EXPECT_EQ(Image.format & PNG_FORMAT_FLAG_LINEAR, static_cast<png_uint_32>(PNG_FORMAT_FLAG_LINEAR));
    std::vector<uint16_t> Values(6);
    std::memcpy(Values.data(), Decoded.data(), 12);
    EXPECT_EQ(Values, Grey);
    EXPECT_FALSE(DepthImages::EncodeGray16PNG(4, 2, Grey, Png, Error));
}

TEST(ImageFiles, DepthExrFilesHoldExactFloats)
{
    const std::filesystem::path Path =
        std::filesystem::temp_directory_path() / "tarvix_render_depth_test.exr";
    const std::vector<float> Depths = {0.5f, 123.456f, 65504.0f, 1e-7f, 3.0e7f, 42.0f};
    std::string Error;
    ASSERT_TRUE(DepthImages::WriteFloatEXR(Path.string(), 3, 2, Depths, Error)) << Error;
    Imf::InputFile File(Path.string().c_str());
    const Imath::Box2i Window = File.header().dataWindow();
    ASSERT_EQ(Window.max.x - Window.min.x + 1, 3);
    ASSERT_EQ(Window.max.y - Window.min.y + 1, 2);
    const Imf::Channel* Channel = File.header().channels().findChannel("Y");
    ASSERT_NE(Channel, nullptr);
    EXPECT_EQ(Channel->type, Imf::FLOAT);
    std::vector<float> Read(6);
    Imf::FrameBuffer Frame;
    Frame.insert(
        "Y", Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(Read.data()), sizeof(float), 3 * sizeof(float)));
    File.setFrameBuffer(Frame);
    File.readPixels(Window.min.y, Window.max.y);
    EXPECT_EQ(Read, Depths);
    std::filesystem::remove(Path);

    EXPECT_FALSE(DepthImages::WriteFloatEXR("/nonexistent/folder/depth.exr", 3, 2, Depths, Error));
    EXPECT_NE(Error.find("/nonexistent/folder/depth.exr"), std::string::npos) << Error;
    EXPECT_FALSE(DepthImages::WriteFloatEXR(Path.string(), 2, 2, Depths, Error));
}
