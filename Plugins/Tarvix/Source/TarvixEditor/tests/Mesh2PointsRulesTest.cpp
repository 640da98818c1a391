// The pure rules of the Mesh2Points services: the world transform of positions and normals, the decoding of
// packed components, the LOD clamp, the point-texture side with its limit, and the texel packing.

#include "Mesh2PointsTexelPacking.h"
#include "Mesh2PointsWorldRules.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Mesh2PointsWorldRules;

TEST(Mesh2PointsWorldRules, ScaleAppliesToPositionsButNotToNormals)
{
    // Scaled (2, 1, 1), turned 90 degrees about z, moved by (10, 20, 30).
    const FTransform Transform(FQuat(FVector(0, 0, 1), UE_HALF_PI), FVector(10, 20, 30), FVector(2, 1, 1));
    const FVector Position = WorldPosition(Transform, FVector(1, 0, 0));
    EXPECT_NEAR(Position.X, 10.0, 1e-12);
    EXPECT_NEAR(Position.Y, 22.0, 1e-12);
    EXPECT_NEAR(Position.Z, 30.0, 1e-12);
    const FVector Normal = WorldNormal(Transform, FVector(1, 0, 0));
    EXPECT_NEAR(Normal.X, 0.0, 1e-12);
    EXPECT_NEAR(Normal.Y, 1.0, 1e-12);
    EXPECT_NEAR(Normal.Z, 0.0, 1e-12);
    // Rotation alone agrees with the quaternion's own rotation.
    const FQuat Turn(FVector(1, 2, 3).GetSafeNormal(), 0.7);
    EXPECT_TRUE(Rotate(Turn, FVector(4, -5, 6)).Equals(Turn.RotateVector(FVector(4, -5, 6)), 1e-12));
}

TEST(Mesh2PointsWorldRules, SafeNormaliseKeepsUnitsAndZeroesTheDegenerate)
{
    EXPECT_EQ(SafeNormalise(FVector(0, 0, 1)), FVector(0, 0, 1));
    EXPECT_EQ(SafeNormalise(FVector(0, 0, 0)), FVector::ZeroVector);
    // Just below the single-precision small number widened to double is degenerate; just above is not.
    EXPECT_EQ(SafeNormalise(FVector(9.9e-5, 0, 0)), FVector::ZeroVector);
    EXPECT_TRUE(SafeNormalise(FVector(1.0001e-4, 0, 0)).Equals(FVector(1, 0, 0), 1e-15));
    EXPECT_EQ(SafeNormalise(FVector(3, 0, 4)), FVector(0.6, 0, 0.8));
    // A zero tangent stays zero through the whole normal rule.
    EXPECT_EQ(WorldNormal(FTransform(FQuat(FVector(0, 1, 0), 1.0)), FVector(DecodeNormal8(0), 0, 0)),
              FVector::ZeroVector);
}

TEST(Mesh2PointsWorldRules, DecodesPackedComponentsAndClampsLods)
{
    EXPECT_EQ(DecodeNormal8(127), 1.0);
    EXPECT_EQ(DecodeNormal8(-127), -1.0);
    EXPECT_EQ(DecodeNormal8(64), static_cast<double>(64.0f * (1.0f / 127.0f)));
    EXPECT_EQ(DecodeNormal16(32767), 1.0);
    EXPECT_EQ(DecodeNormal16(-16384), static_cast<double>(-16384.0f * (1.0f / 32767.0f)));
    EXPECT_EQ(DecodeHalf(FFloat16(0.25f)), 0.25);
    EXPECT_EQ(DecodeHalf(FFloat16::FromBits(0x3555)), static_cast<double>(0.333251953f));

    const struct
    {
        int32_t LOD, NumLODs, Expected;
    } Cases[] = {{-3, 3, 0}, {0, 3, 0}, {2, 3, 2}, {99, 3, 2}, {5, 1, 0}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ClampLOD(Case.LOD, Case.NumLODs), Case.Expected) << Case.LOD << " of " << Case.NumLODs;
    }
    EXPECT_FALSE(HasTriangles(2));
    EXPECT_TRUE(HasTriangles(3));
}

TEST(Mesh2PointsTexelPacking, SideIsTheCeilingOfTheRootUpToTheLimit)
{
    using Mesh2PointsTexelPacking::SideForPointCount;
    const struct
    {
        int64_t Points;
        int32_t Side;
    } Cases[] = {{0, 0},
                 {-1, 0},
                 {1, 1},
                 {2, 2},
                 {4, 2},
                 {5, 3},
                 {9, 3},
                 {10, 4},
                 {1000000, 1000},
                 {1000001, 1001},
                 {536848900, 23170},
                 {536848901, 0},
                 {int64_t(1) << 62, 0}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(SideForPointCount(Case.Points), Case.Side) << Case.Points;
    }
}

TEST(Mesh2PointsTexelPacking, PadsPastThePointsAndFillsMissingColoursWithWhite)
{
    using namespace Mesh2PointsTexelPacking;
    std::vector<FVector> Points(5, FVector(1, 1, 1));
    Points[0] = FVector(12.5, -2.25, 3.0);
    std::vector<FPositionTexel> Positions(9, FPositionTexel{9, 9, 9, 9});
    PackPositions(Points, Positions);
    auto Floats = [](const FPositionTexel& Texel) {
        return std::array<float, 4>{Texel.X, Texel.Y, Texel.Z, Texel.W};
    };
    EXPECT_EQ(Floats(Positions[0]), (std::array<float, 4>{12.5f, -2.25f, 3.0f, 1.0f}));
    EXPECT_EQ(Positions[4].W, 1.0f);
    for (size_t Texel = 5; Texel < 9; ++Texel)
    {
        EXPECT_EQ(Floats(Positions[Texel]), (std::array<float, 4>{0, 0, 0, 0})) << Texel;
    }

    // Ten points and three colours (and one colour too many for a point count of two below).
    const std::vector<FColor> Given = {FColor(1, 2, 3, 4), FColor(5, 6, 7, 8), FColor(9, 10, 11, 12)};
    std::vector<FColor> Colors(16, FColor(7, 7, 7, 7));
    PackColors(10, Given, Colors);
    EXPECT_EQ(Colors[2], Given[2]);
    for (size_t Texel = 3; Texel < 10; ++Texel)
    {
        EXPECT_EQ(Colors[Texel], FColor::White) << Texel;
    }
    for (size_t Texel = 10; Texel < 16; ++Texel)
    {
        EXPECT_EQ(Colors[Texel], FColor()) << Texel;
    }
    std::vector<FColor> Two(4, FColor(7, 7, 7, 7));
    PackColors(2, Given, Two);
    EXPECT_EQ(Two[1], Given[1]);
    EXPECT_EQ(Two[2], FColor());
    // FColor's bytes are B, G, R, A in memory, as the colour texture stores them.
    const uint8_t* Bytes = reinterpret_cast<const uint8_t*>(&Colors[0]);
    EXPECT_EQ((std::vector<uint8_t>(Bytes, Bytes + 4)), (std::vector<uint8_t>{3, 2, 1, 4}));
}
