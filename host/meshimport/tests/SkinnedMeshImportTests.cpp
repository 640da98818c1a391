// Skinned glTF files into plain arrays: the example arm (bones, weights, frames) and broken skins.

#include "meshimport/SkinnedMeshImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const std::string MeshDir = TEST_MESH_DIR;

FImportedSkinnedMesh ImportOrFail(const std::string& Path)
{
    FImportedSkinnedMesh Mesh;
    std::string Error;
    EXPECT_TRUE(ImportSkinnedMeshFile(Path, FMeshImportOptions{}, Mesh, Error)) << Error;
    return Mesh;
}

// Column-vector matrix times point.
FImportedVector3 Transform(const FImportedMatrix& M, const FImportedVector3& P)
{
    return {float(M.M[0][0] * P.X + M.M[0][1] * P.Y + M.M[0][2] * P.Z + M.M[0][3]),
            float(M.M[1][0] * P.X + M.M[1][1] * P.Y + M.M[1][2] * P.Z + M.M[1][3]),
            float(M.M[2][0] * P.X + M.M[2][1] * P.Y + M.M[2][2] * P.Z + M.M[2][3])};
}
} // namespace

TEST(SkinnedMeshImport, TheArmComesWithItsBonesWeightsAndFramesInTheEditorFrame)
{
    const FImportedSkinnedMesh Arm = ImportOrFail(MeshDir + "/Arm.gltf");
    ASSERT_EQ(Arm.Bones.size(), 3u);
    EXPECT_EQ(Arm.Bones[0].Name, "Shoulder");
    EXPECT_EQ(Arm.Bones[1].Name, "Elbow");
    EXPECT_EQ(Arm.Bones[2].Name, "Wrist");
    EXPECT_EQ(Arm.Bones[0].ParentIndex, -1);
    EXPECT_EQ(Arm.Bones[1].ParentIndex, 0);
    EXPECT_EQ(Arm.Bones[2].ParentIndex, 1);
    // glTF +Y (up) is editor +Z: the elbow sits 0.5 m up from the shoulder, and the wrist's inverse bind
    // matrix moves points 1 m down.
    EXPECT_DOUBLE_EQ(Arm.Bones[1].LocalReference.M[2][3], 0.5);
    EXPECT_DOUBLE_EQ(Arm.Bones[1].LocalReference.M[0][3], 0.0);
    EXPECT_DOUBLE_EQ(Arm.Bones[2].InverseBind.M[2][3], -1.0);

    // One vertex per file vertex (side 13 rings of 13, caps 2 x 13), all arrays alike.
    const size_t Vertices = 13 * 13 + 2 * 13;
    ASSERT_EQ(Arm.NumVertices(), Vertices);
    EXPECT_EQ(Arm.Normals.size(), Vertices);
    EXPECT_EQ(Arm.Tangents.size(), Vertices);
    EXPECT_EQ(Arm.Colors.size(), Vertices);
    EXPECT_EQ(Arm.Influences.size(), Vertices);
    ASSERT_EQ(Arm.UVs.size(), 1u);
    EXPECT_EQ(Arm.UVs[0].size(), Vertices);
    ASSERT_EQ(Arm.Sections.size(), 2u);
    EXPECT_EQ(Arm.Sections[0].MaterialName, "Side");
    EXPECT_EQ(Arm.Sections[1].MaterialName, "Cap");
    EXPECT_EQ(Arm.Sections[0].TriangleCount + Arm.Sections[1].TriangleCount, Arm.NumTriangles());
    EXPECT_EQ(Arm.SourceUnitsToCentimetres, 100.0);

    for (size_t V = 0; V < Vertices; ++V)
    {
        const FImportedInfluences& Influences = Arm.Influences[V];
        float Sum = 0.0f;
        for (float Weight : Influences.Weights)
        {
            Sum += Weight;
        }
        ASSERT_NEAR(Sum, 1.0f, 1e-6f) << "vertex " << V;
        // Each vertex's strongest bone starts at or below it, and the bind pose leaves it where it is.
        const FImportedBone& Bone = Arm.Bones[Influences.Bones[0]];
        const FImportedVector3 InBone = Transform(Bone.InverseBind, Arm.Positions[V]);
        EXPECT_GE(InBone.Z, -1e-5f) << "vertex " << V;
        const float Dot = Arm.Normals[V].X * Arm.Tangents[V].X + Arm.Normals[V].Y * Arm.Tangents[V].Y +
                          Arm.Normals[V].Z * Arm.Tangents[V].Z;
        EXPECT_NEAR(Dot, 0.0f, 1e-4f) << "vertex " << V;
    }
    // The ring at the elbow (0.5 m) is shared half and half by the shoulder and the elbow.
    const FImportedInfluences& AtElbow = Arm.Influences[4 * 13];
    EXPECT_FLOAT_EQ(Arm.Positions[4 * 13].Z, 0.5f);
    EXPECT_FLOAT_EQ(AtElbow.Weights[0], 0.5f);
    EXPECT_FLOAT_EQ(AtElbow.Weights[1], 0.5f);
    // The glTF vertex (0.1, y, 0) lies at editor (0, -0.1, y).
    EXPECT_FLOAT_EQ(Arm.Positions[0].Y, -0.1f);
    EXPECT_FLOAT_EQ(Arm.Positions[0].X, 0.0f);

    // The binary file holds the same.
    const FImportedSkinnedMesh Binary = ImportOrFail(MeshDir + "/Arm.glb");
    ASSERT_EQ(Binary.NumVertices(), Vertices);
    EXPECT_EQ(std::memcmp(Binary.Positions.data(), Arm.Positions.data(), Vertices * sizeof(FImportedVector3)),
              0);
    EXPECT_EQ(Binary.Triangles, Arm.Triangles);
}

TEST(SkinnedMeshImport, FilesWithoutColoursOrSkinsAndTheSkinCheck)
{
    EXPECT_TRUE(ImportOrFail(MeshDir + "/ArmPlain.gltf").Colors.empty());
    EXPECT_TRUE(MeshFileHasSkin(MeshDir + "/Arm.glb"));
    EXPECT_FALSE(MeshFileHasSkin(MeshDir + "/Cube.gltf"));
    EXPECT_FALSE(MeshFileHasSkin(MeshDir + "/NoSuchFile.gltf"));
}

namespace
{
// A two-joint skinned triangle whose parts a case can spoil. Joint 0 "Root" at the origin, joint 1 "Tip"
// 1 m up under it; the mesh node carries the skin.
struct FSkinnedParts
{
    std::vector<float> Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint16_t> Indices = {0, 1, 2};
    std::vector<uint8_t> Joints = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    std::vector<float> Weights = {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0};
    std::vector<float> InverseBind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,
                                      1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    bool bSkin = true;
};

class BadSkinnedFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Root = fs::temp_directory_path() / ("tarvix_skinned_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Root);
        fs::create_directories(Root);
    }
    void TearDown() override { fs::remove_all(Root); }

    std::string Write(const std::string& Name, const FSkinnedParts& Parts) const
    {
        std::string Blob;
        std::string Views;
        auto Add = [&](const void* Data, size_t Bytes)
        {
            while (Blob.size() % 4 != 0)
            {
                Blob.push_back('\0');
            }
            Views += std::string(Views.empty() ? "" : ", ") + R"({"buffer": 0, "byteOffset": )" +
                     std::to_string(Blob.size()) + R"(, "byteLength": )" + std::to_string(Bytes) + "}";
            Blob.append(static_cast<const char*>(Data), Bytes);
        };
        Add(Parts.Positions.data(), Parts.Positions.size() * sizeof(float));
        Add(Parts.Indices.data(), Parts.Indices.size() * sizeof(uint16_t));
        Add(Parts.Joints.data(), Parts.Joints.size());
        Add(Parts.Weights.data(), Parts.Weights.size() * sizeof(float));
        Add(Parts.InverseBind.data(), Parts.InverseBind.size() * sizeof(float));
        std::ofstream(Root / (Name + ".bin"), std::ios::binary) << Blob;

        const std::string Vertices = std::to_string(Parts.Positions.size() / 3);
        const std::string Json =
            R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
               "nodes": [{"name": "Mesh", "mesh": 0)" +
            std::string(Parts.bSkin ? R"(, "skin": 0)" : "") + R"(},
                         {"name": "Root", "children": [2]}, {"name": "Tip", "translation": [0, 1, 0]}],
               "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 2, "WEIGHTS_0": 3},
                                           "indices": 1}]}],
               "skins": [{"joints": [1, 2], "inverseBindMatrices": 4}],
               "accessors": [
                 {"bufferView": 0, "componentType": 5126, "count": )" +
            Vertices + R"(, "type": "VEC3"},
                 {"bufferView": 1, "componentType": 5123, "count": )" +
            std::to_string(Parts.Indices.size()) + R"(, "type": "SCALAR"},
                 {"bufferView": 2, "componentType": 5121, "count": )" +
            Vertices + R"(, "type": "VEC4"},
                 {"bufferView": 3, "componentType": 5126, "count": )" +
            Vertices + R"(, "type": "VEC4"},
                 {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"}],
               "bufferViews": [)" +
            Views + R"(],
               "buffers": [{"byteLength": )" +
            std::to_string(Blob.size()) + R"(, "uri": ")" + Name + R"(.bin"}]})";
        std::ofstream(Root / (Name + ".gltf")) << Json;
        return (Root / (Name + ".gltf")).string();
    }

    fs::path Root;
};
} // namespace

TEST_F(BadSkinnedFile, TheFixtureItselfImports)
{
    const FImportedSkinnedMesh Mesh = ImportOrFail(Write("Good", FSkinnedParts{}));
    ASSERT_EQ(Mesh.Bones.size(), 2u);
    EXPECT_EQ(Mesh.Bones[1].Name, "Tip");
    EXPECT_EQ(Mesh.Influences[1].Bones[0], 1);
    EXPECT_FLOAT_EQ(Mesh.Influences[2].Weights[0], 0.5f);
}

TEST_F(BadSkinnedFile, BrokenSkinsAreRefusedWithTheReason)
{
    struct FCase
    {
        const char* Name;
        void (*Spoil)(FSkinnedParts&);
        const char* Expected;
    };
    const FCase Cases[] = {
        {"NoSkin", [](FSkinnedParts& P) { P.bSkin = false; }, "the file has no skin"},
        // The reader drops a weight whose joint index the skin does not have; the vertex comes up short.
        {"MissingJoint", [](FSkinnedParts& P) { P.Joints[4] = 7; },
         "the bone weights of vertex 1 add up to 0, not 1"},
        {"HalfWeight", [](FSkinnedParts& P) { P.Weights[0] = 0.5f; },
         "the bone weights of vertex 0 add up to 0.5"},
        {"NaNPosition", [](FSkinnedParts& P) { P.Positions[3] = std::numeric_limits<float>::quiet_NaN(); },
         "the position of vertex 1 is not a finite number"},
        {"NaNBindMatrix",
         [](FSkinnedParts& P) { P.InverseBind[16 + 13] = std::numeric_limits<float>::quiet_NaN(); },
         "the inverse bind matrix of bone 'Tip' is not finite"},
        {"IndexOutOfRange", [](FSkinnedParts& P) { P.Indices = {0, 1, 2, 0, 2, 9}; }, "out-of-range indices"},
    };
    for (const FCase& Case : Cases)
    {
        FSkinnedParts Parts;
        Case.Spoil(Parts);
        const std::string Path = Write(Case.Name, Parts);
        FImportedSkinnedMesh Mesh;
        Mesh.Positions.resize(1);
        std::string Error;
        EXPECT_FALSE(ImportSkinnedMeshFile(Path, FMeshImportOptions{}, Mesh, Error)) << Case.Name;
        EXPECT_EQ(Error.rfind("Cannot import mesh file '" + Path + "': ", 0), 0u) << Error;
        EXPECT_NE(Error.find(Case.Expected), std::string::npos) << Case.Name << ": " << Error;
        EXPECT_EQ(Mesh.NumVertices(), 0u) << Case.Name;
    }
}
