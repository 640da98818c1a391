#include "world/TextureSampling.h"

#include <gtest/gtest.h>

namespace
{
// 4 x 2 texels (B, G, R, A bytes), top row: black, 255-red, black, 64-grey; bottom row: white with alpha
// 0, 51-green, 102-blue, black.
FTexture2DMipMap Fixture()
{
    FTexture2DMipMap Mip;
    Mip.SizeX = 4;
    Mip.SizeY = 2;
    Mip.Bytes = {0,   0,   0,   255, 0, 0,  255, 255, 0,   0, 0, 255, 64, 64, 64, 255,
                 255, 255, 255, 0,   0, 51, 0,   255, 102, 0, 0, 255, 0,  0,  0,  255};
    return Mip;
}

void ExpectColor(const FLinearColor& Actual, const FLinearColor& Expected, const char* What)
{
    EXPECT_TRUE(Actual.Equals(Expected, 1e-5f))
        << What << ": " << Actual.ToString() << " vs " << Expected.ToString();
}
} // namespace

TEST(TextureSampling, TexelCentresGiveTheTexelAndBetweenThemTheBlend)
{
    const FTexture2DMipMap Mip = Fixture();
    const float Grey = 64 / 255.0f;
    const float Green = 51 / 255.0f;
    // Linear: bytes / 255.
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.375, 0.25, false), FLinearColor(1, 0, 0, 1),
                "red centre");
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.875, 0.25, false),
                FLinearColor(Grey, Grey, Grey, 1), "grey centre");
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.375, 0.75, false), FLinearColor(0, Green, 0, 1),
                "v points down");
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.25, 0.25, false), FLinearColor(0.5f, 0, 0, 1),
                "halfway between black and red");
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.375, 0.5, false),
                FLinearColor(0.5f, Green / 2, 0, 1), "halfway down");
    // sRGB: each texel decoded before blending; alpha stays linear.
    const float GreyLinear = FLinearColor::SRGBToLinear(Grey);
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.875, 0.25, true),
                FLinearColor(GreyLinear, GreyLinear, GreyLinear, 1), "decoded grey");
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.125, 0.5, true),
                FLinearColor(0.5f, 0.5f, 0.5f, 0.5f), "black and transparent white");
    EXPECT_FLOAT_EQ(TextureSampling::SRGBByteToLinear(64), GreyLinear);
}

TEST(TextureSampling, CoordinatesWrapAroundTheEdges)
{
    const FTexture2DMipMap Mip = Fixture();
    const struct
    {
        double U, V, SameU, SameV;
    } Cases[] = {
        {-0.625, 0.25, 0.375, 0.25}, // one to the left
        {3.375, -1.75, 0.375, 0.25}, // whole turns either way
        {1.0, 0.0, 0.0, 1.0},        // the corners are one place
        {0.0, 0.25, 1.0, 0.25},      {1e9 + 0.875, 0.25, 0.875, 0.25},
    };
    for (const auto& Case : Cases)
    {
        ExpectColor(TextureSampling::SampleBilinearWrap(Mip, Case.U, Case.V, true),
                    TextureSampling::SampleBilinearWrap(Mip, Case.SameU, Case.SameV, true), "wrapped");
    }
    // On the left edge, halfway between the last texel of the row and the first.
    const float Grey = 64 / 255.0f;
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.0, 0.25, false),
                FLinearColor(Grey / 2, Grey / 2, Grey / 2, 1), "across the seam");
}

TEST(TextureSampling, MipsWithoutMatchingTexelsGiveWhite)
{
    FTexture2DMipMap Mip = Fixture();
    Mip.Bytes.pop_back();
    ExpectColor(TextureSampling::SampleBilinearWrap(Mip, 0.5, 0.5, true), FLinearColor::White, "short");
    ExpectColor(TextureSampling::SampleBilinearWrap(FTexture2DMipMap{}, 0.5, 0.5, true), FLinearColor::White,
                "empty");
    ExpectColor(TextureSampling::SampleBilinearWrap(Fixture(), std::nan(""), 0.25, false),
                TextureSampling::SampleBilinearWrap(Fixture(), 0.0, 0.25, false), "NaN counts as 0");
}
