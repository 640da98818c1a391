// The snapshot's pure parts: exact file text, number formatting, the world-vertex rule and the mirror test.

#include "TarvixSnapshotFormat.h"

#include "core/Math/Rotator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

using namespace TarvixSnapshot;

namespace
{
// One triangle of a tiny mesh placed by Transform, as the static adapter emits it (unwelded, mirror-aware).
FSurfaceGeometry Tiny(const FTransform& Transform, bool bColors)
{
    FSurfaceGeometry Geometry;
    Geometry.GeometrySource = "static";
    Geometry.bHasColors = bColors;
    const FVector Corners[] = {FVector(0, 0, 0), FVector(0.1, 0, 0), FVector(0, 100, 0)};
    const std::array<float, 2> UVs[] = {{0.25f, 0.5f}, {1.0f / 3.0f, 0.0f}, {1.0f, 1.0f}};
    for (int Corner = 0; Corner < 3; ++Corner)
    {
        Geometry.Vertices.push_back(MakeWorldVertex(Corners[Corner], FVector(0, 0, 1), UVs[Corner],
                                                    {10, 20, 30, static_cast<uint8_t>(255 - Corner)},
                                                    Transform));
    }
    Geometry.Triangles.push_back(IsMirrored(Transform.GetScale3D()) ? std::array<int32_t, 3>{0, 2, 1}
                                                                    : std::array<int32_t, 3>{0, 1, 2});
    return Geometry;
}
} // namespace

TEST(TarvixSnapshotFormat, TheFileTextIsExactMirroredOrNot)
{
    const std::string Unmirrored = Serialize("/Game/Maps/L.L:PersistentLevel.A.StaticMeshComponent0", 0,
                                             Tiny(FTransform::Identity, true));
    EXPECT_EQ(
        Unmirrored,
        "{\"schema\":1,\"coordinate_system\":\"WORLD_UE_LEFT_HANDED_Z_UP_CENTIMETERS\","
        "\"component\":\"/Game/Maps/"
        "L.L:PersistentLevel.A.StaticMeshComponent0\",\"geometry_source\":\"static\","
        "\"lod_index\":0,\"vertices\":[[0,0,0],[0.10000000000000001,0,0],[0,100,0]],\"triangles\":[[0,1,2]],"
        "\"vertex_normals\":[[0,0,1],[0,0,1],[0,0,1]],\"vertex_uvs\":[[0.25,0.5],[0.333333,0],[1,1]],"
        "\"vertex_colors\":[[10,20,30,255],[10,20,30,254],[10,20,30,253]]}");

    const FTransform Mirror(FQuat::Identity, FVector(0, 0, 0), FVector(-1, 1, 1));
    const std::string Mirrored = Serialize("C", 2, Tiny(Mirror, false));
    EXPECT_EQ(
        Mirrored,
        "{\"schema\":1,\"coordinate_system\":\"WORLD_UE_LEFT_HANDED_Z_UP_CENTIMETERS\",\"component\":\"C\","
        "\"geometry_source\":\"static\",\"lod_index\":2,\"vertices\":[[0,0,0],[-0.10000000000000001,0,0],[0,"
        "100,0]],"
        "\"triangles\":[[0,2,1]],\"vertex_normals\":[[0,0,1],[0,0,1],[0,0,1]],"
        "\"vertex_uvs\":[[0.25,0.5],[0.333333,0],[1,1]]}"); // no colours: no key at all
}

TEST(TarvixSnapshotFormat, NumbersPrintAsPrintfWould)
{
    std::mt19937_64 Random(7);
    std::uniform_real_distribution<double> Wide(-1e7, 1e7);
    std::uniform_int_distribution<int> Exponent(-40, 40);
    for (int Index = 0; Index < 20000; ++Index)
    {
        const double Value = Wide(Random) * std::pow(10.0, Exponent(Random));
        const float Narrow = static_cast<float>(Value);
        FSurfaceGeometry Geometry;
        Geometry.Vertices.push_back({FVector(Value, -Value, 0.0), FVector(0, 0, 0), {Narrow, -Narrow}, {}});
        char Expected[256];
        std::snprintf(Expected, sizeof(Expected), "\"vertices\":[[%.17g,%.17g,%.17g]]", Value, -Value, 0.0);
        char ExpectedUV[128];
        std::snprintf(ExpectedUV, sizeof(ExpectedUV), "\"vertex_uvs\":[[%g,%g]]", static_cast<double>(Narrow),
                      -static_cast<double>(Narrow));
        const std::string Text = Serialize("C", 0, Geometry);
        ASSERT_NE(Text.find(Expected), std::string::npos) << Text;
        ASSERT_NE(Text.find(ExpectedUV), std::string::npos) << Text;
    }
}

TEST(TarvixSnapshotFormat, TheWorldVertexRule)
{
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Degenerate normals are written as zero; a small but real one is normalised.
    struct FRow
    {
        FVector Normal;
        FVector Expect;
    };
    const FRow Rows[] = {{FVector(0, 0, 0), FVector(0, 0, 0)},
                         {FVector(1e-5, 0, 0), FVector(0, 0, 0)},
                         {FVector(NaN, 0, 1), FVector(0, 0, 0)},
                         {FVector(2e-4, 0, 0), FVector(1, 0, 0)}};
    for (const FRow& Row : Rows)
    {
        const FVertex Vertex =
            MakeWorldVertex(FVector(1, 2, 3), Row.Normal, {0, 0}, {}, FTransform::Identity);
        EXPECT_TRUE(Vertex.Normal.Equals(Row.Expect, 1e-12)) << Row.Normal.ToString();
    }
    // Positions scale, rotate, then translate; normals take the inverse scale (a squashed sphere's normal
    // tilts).
    const FTransform Transform(FRotator(0, 90, 0), FVector(100, 0, 0), FVector(2, 1, 1));
    const FVertex Vertex =
        MakeWorldVertex(FVector(1, 0, 0), FVector(1, 0, 1), {0.5f, 0.25f}, {1, 2, 3, 4}, Transform);
    EXPECT_TRUE(Vertex.Position.Equals(FVector(100, 2, 0), 1e-9)) << Vertex.Position.ToString();
    EXPECT_TRUE(Vertex.Normal.Equals(FVector(0, 0.5, 1).GetSafeNormal(), 1e-9)) << Vertex.Normal.ToString();
    EXPECT_EQ(Vertex.UV, (std::array<float, 2>{0.5f, 0.25f}));
    EXPECT_EQ(Vertex.Color, (std::array<uint8_t, 4>{1, 2, 3, 4}));

    EXPECT_TRUE(IsMirrored(FVector(-1, 1, 1)));
    EXPECT_FALSE(IsMirrored(FVector(-1, -1, 1)));
    EXPECT_FALSE(IsMirrored(FVector(-1, 0, 1))); // exactly zero is not a mirror
    EXPECT_TRUE(IsSingularScale(FVector(1, 0, 1)));
    EXPECT_TRUE(IsSingularScale(FVector(1, -1e-9, 1)));
    EXPECT_FALSE(IsSingularScale(FVector(1, 1e-7, 1)));
    EXPECT_FALSE(IsSingularScale(FVector(NaN, 1, 1)));

    FSurfaceGeometry Geometry = Tiny(FTransform::Identity, false);
    EXPECT_TRUE(IsFinite(Geometry));
    Geometry.Vertices[1].UV[1] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(IsFinite(Geometry));
}

TEST(TarvixSnapshotFormat, FidelityReasonsFollowTheMaterials)
{
    const FMaterialFacts Glass{"/Game/M_Glass.M_Glass", false, false, EBlendClass::Other};
    const FMaterialFacts Hole{"/Game/M_Hole.M_Hole", false, false, EBlendClass::Masked};
    const FMaterialFacts Wavy{"/Game/M_Wavy.M_Wavy", true, false, EBlendClass::Other};
    const FMaterialFacts Bumpy{"/Game/M_Bumpy.M_Bumpy", false, true, EBlendClass::Opaque};
    const FMaterialFacts Plain{"/Game/M_Plain.M_Plain", false, false, EBlendClass::Opaque};
    struct FRow
    {
        std::vector<FMaterialFacts> Materials;
        bool bLandscape;
        std::vector<std::string> Expect;
    };
    const std::string D(DisplacementReason);
    const std::string T(TransparencyReason);
    const FRow Rows[] = {
        {{Glass}, false, {T + Glass.PathName}},
        {{Hole}, true, {}},                   // a masked hole material on a Landscape is fine
        {{Hole}, false, {T + Hole.PathName}}, // the same material on a static mesh is not
        {{Wavy}, false, {D + Wavy.PathName, T + Wavy.PathName}}, // both, displacement first
        {{Plain, Bumpy, Glass}, false, {D + Bumpy.PathName, T + Glass.PathName}},
        {{}, false, {}},
    };
    for (const FRow& Row : Rows)
    {
        EXPECT_EQ(FidelityReasons(Row.Materials, Row.bLandscape), Row.Expect);
    }
}
