#include "meshimport/ConfinedPath.h"
#include "meshimport/MeshImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A one-mesh glTF whose parts a case can spoil. Its buffer (positions, then 16-bit indices) goes to
// <name>.bin beside it unless Uri names another file.
struct FGltfParts
{
    std::vector<float> Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint16_t> Indices = {0, 1, 2};
    std::string Nodes = R"([{"mesh": 0}])";
    int Mode = 4;
    std::string PositionCount; // default: the real count
    std::string Uri;           // default: <name>.bin
};

class BadMeshFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Root = fs::temp_directory_path() / ("tarvix_meshimport_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Root);
        fs::create_directories(Root);
    }
    void TearDown() override
    {
        std::error_code Error;
        fs::permissions(Root / "locked.obj", fs::perms::owner_all, fs::perm_options::add, Error);
        fs::remove_all(Root, Error);
    }

    std::string Write(const std::string& Name, const std::string& Bytes) const
    {
        std::ofstream(Root / Name, std::ios::binary) << Bytes;
        return (Root / Name).string();
    }

    std::string WriteGltf(const std::string& Name, const FGltfParts& Parts) const
    {
        std::string Blob(Parts.Positions.size() * sizeof(float), '\0');
        std::memcpy(Blob.data(), Parts.Positions.data(), Blob.size());
        const size_t IndexOffset = Blob.size();
        Blob.append(Parts.Indices.size() * sizeof(uint16_t), '\0');
        std::memcpy(Blob.data() + IndexOffset, Parts.Indices.data(), Parts.Indices.size() * sizeof(uint16_t));
        const std::string Stem = fs::path(Name).stem().string();
        Write(Stem + ".bin", Blob);

        const std::string Count =
            Parts.PositionCount.empty() ? std::to_string(Parts.Positions.size() / 3) : Parts.PositionCount;
        const std::string Json =
            R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": )" +
            Parts.Nodes +
            R"(, "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "mode": )" +
            std::to_string(Parts.Mode) +
            R"(}]}], "accessors": [{"bufferView": 0, "componentType": 5126, "count": )" + Count +
            R"(, "type": "VEC3"}, {"bufferView": 1, "componentType": 5123, "count": )" +
            std::to_string(Parts.Indices.size()) +
            R"(, "type": "SCALAR"}], "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": )" +
            std::to_string(IndexOffset) + R"(}, {"buffer": 0, "byteOffset": )" + std::to_string(IndexOffset) +
            R"(, "byteLength": )" + std::to_string(Parts.Indices.size() * 2) +
            R"(}], "buffers": [{"byteLength": )" + std::to_string(Blob.size()) + R"(, "uri": ")" +
            (Parts.Uri.empty() ? Stem + ".bin" : Parts.Uri) + R"("}]})";
        return Write(Name, Json);
    }

    // Imports Path expecting failure: an empty result and a message naming the file and Expected.
    void ExpectRefused(const std::string& Path, const std::string& Expected) const
    {
        FImportedMesh Mesh;
        Mesh.Positions.resize(3);
        Mesh.Triangles = {0, 1, 2};
        std::string Error;
        EXPECT_FALSE(ImportMeshFile(Path, {}, Mesh, Error));
        EXPECT_NE(Error.find(Path), std::string::npos) << Error;
        EXPECT_NE(Error.find(Expected), std::string::npos) << "expected '" << Expected << "' in: " << Error;
        EXPECT_TRUE(Mesh.Positions.empty() && Mesh.Triangles.empty() && Mesh.Sections.empty());
    }

    fs::path Root;
};

TEST_F(BadMeshFile, FilesThatCannotBeRead)
{
    ExpectRefused((Root / "missing.gltf").string(), "does not exist");
    fs::create_directories(Root / "folder.obj");
    ExpectRefused((Root / "folder.obj").string(), "is a directory");
    ExpectRefused(Write("empty.gltf", ""), "is empty");
    ExpectRefused(Write("empty.obj", ""), "is empty");
    if (::geteuid() != 0) // root reads any file
    {
        const std::string Locked = Write("locked.obj", "v 0 0 0\n");
        fs::permissions(Locked, fs::perms::none);
        ExpectRefused(Locked, "cannot be read");
    }
}

TEST_F(BadMeshFile, ContentThatIsNotWhatTheExtensionSays)
{
    const std::string Png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    ExpectRefused(Write("text.glb", "hello, this is not a mesh\n"),
                  "not a binary glTF file (no 'glTF' header); it looks like text");
    ExpectRefused(Write("image.gltf", Png),
                  "not a glTF JSON file (it does not start with '{'); it looks like a PNG image");
    ExpectRefused(Write("image.obj", Png), "not an OBJ text file; it looks like a PNG image");
    ExpectRefused(Write("binary.gltf", std::string("glTF\x02\0\0\0", 8)), "it looks like a binary glTF file");
    ExpectRefused(Write("broken.gltf", R"({"asset": {"version": "2.0"}, "nodes": [)"),
                  "glTF reader refused it");
    ExpectRefused(Write("prose.obj", "just some words\nand more words\n"), "contains no meshes");
}

TEST_F(BadMeshFile, GltfWithBrokenData)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    struct FCase
    {
        const char* Name;
        FGltfParts Parts;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"all_indices_out_of_range", {.Indices = {0, 1, 7}}, "out-of-range indices"},
        {"some_indices_out_of_range",
         {.Positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, .Indices = {0, 1, 2, 1, 3, 9}},
         "out-of-range indices"},
        {"missing_buffer", {.Uri = "nowhere.bin"}, "could not open referenced file \"nowhere.bin\""},
        {"nan_position",
         {.Positions = {0, 0, 0, NaN, 0, 0, 0, 1, 0}},
         "position of vertex 1 is not a finite number"},
        {"inf_position",
         {.Positions = {0, 0, 0, 1, 0, 0, 0, Inf, 0}},
         "position of vertex 2 is not a finite number"},
        {"cyclic_nodes",
         {.Nodes = R"([{"children": [1]}, {"children": [0], "mesh": 0}])"},
         "recursive reference"},
        {"self_child", {.Nodes = R"([{"children": [0], "mesh": 0}])"}, "recursive reference"},
        {"points_only", {.Mode = 0}, "only points or lines"},
        {"lines_only", {.Indices = {0, 1, 1, 2}, .Mode = 1}, "only points or lines"},
        {"huge_count",
         {.PositionCount = "4000000000"},
         "accessor 0 does not fit its buffer view: 4000000000 elements"},
        {"no_mesh_placed", {.Nodes = R"([{"name": "Empty"}])"}, "contains no meshes"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ExpectRefused(WriteGltf(std::string(Case.Name) + ".gltf", Case.Parts), Case.Expected);
    }
}

TEST_F(BadMeshFile, ObjWithBrokenData)
{
    ExpectRefused(Write("index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"), "vertex index out of range");
    ExpectRefused(Write("nan.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n"),
                  "position of vertex 1 is not a finite");
    ExpectRefused(Write("lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2\nl 2 3\n"), "only points or lines");
}
// Files a mesh file names are read only from its own folder tree, and only when they are regular files; a
// refused file is never opened (a FIFO would hang the reader), and the message names the reference.
TEST_F(BadMeshFile, FilesTheMeshFileNamesStayInsideItsFolder)
{
    fs::create_directories(Root / "mesh" / "dir.bin");
    Write("secret.mtl", "newmtl SECRET_LINE\nKd 1 0 0\n");
    fs::create_symlink(Root / "outside.bin", Root / "mesh" / "link.bin");
    ASSERT_EQ(::mkfifo((Root / "mesh" / "pipe.bin").c_str(), 0600), 0);
    std::string Climb;
    for (int I = 0; I < 20; ++I)
    {
        Climb += "../";
    }
    struct FCase
    {
        std::string Uri; // as the JSON text writes it
        std::string Expected;
    };
    const FCase Cases[] = {
        {"../outside.bin", "it names the file '../outside.bin', which is not read: it leads out of the mesh "
                           "file's folder through '..'"},
        {R"(..\\outside.bin)",
         "'..\\outside.bin', which is not read: it leads out of the mesh file's folder through '..'"},
        {Climb + "etc/passwd", "through '..'"},
        {(Root / "outside.bin").string(), "it is an absolute path"},
        {"link.bin",
         "'link.bin', which is not read: it leads out of the mesh file's folder through a symbolic link"},
        {"pipe.bin", "'pipe.bin', which is not read: it is not a regular file"},
        {"dir.bin", "'dir.bin', which is not read: it is a directory"},
    };
    int Index = 0;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Uri);
        const std::string Name = "mesh/case" + std::to_string(Index++) + ".gltf";
        // WriteGltf writes the buffer as <stem>.bin in Root, outside the mesh folder.
        WriteGltf(Name, {.Uri = Case.Uri});
        fs::rename(Root / ("case" + std::to_string(Index - 1) + ".bin"), Root / "outside.bin");
        ExpectRefused((Root / Name).string(), Case.Expected);
    }

    ClearConfinementRefusals();
    const std::string Obj = Write(
        "mesh/lib.obj", "mtllib ../secret.mtl\nusemtl SECRET_LINE\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ExpectRefused(Obj, "it names the file '../secret.mtl', which is not read: it leads out");
    const std::vector<std::string> Log = ConfinementRefusals();
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log[0].rfind(Obj + ": '../secret.mtl': it leads out of the mesh file's folder through '..'", 0),
              0u)
        << Log[0];
    ExpectRefused(Write("mesh/abs.obj", "mtllib /etc/passwd\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"),
                  "it names the file '/etc/passwd', which is not read: it is an absolute path");
    for (const std::string& Entry : ConfinementRefusals())
    {
        EXPECT_EQ(Entry.find("SECRET"), std::string::npos) << Entry;
        EXPECT_EQ(Entry.find("root:"), std::string::npos) << Entry;
    }
}

TEST(ConfinedPath, ReferencesInMessagesAreEscapedAndShortened)
{
    EXPECT_EQ(DescribeReference(std::string("a\nb\0c\x01", 6)), "'a\\nb\\x00c\\x01'");
    const std::string Long(10'000, 'x');
    EXPECT_EQ(DescribeReference(Long), "'" + std::string(200, 'x') + "'... (10000 characters)");
}
// The reader library parses JSON and builds node hierarchies recursively, so nesting is checked first: deep
// files are refused with a message (never a stack overflow), and a deep chain that is accepted places its
// mesh where the chain puts it.
TEST_F(BadMeshFile, DeeplyNestedGltfFiles)
{
    auto Chain = [](int Depth)
    {
        std::string Nodes = "[";
        for (int N = 0; N < Depth; ++N)
        {
            Nodes += N ? "," : "";
            Nodes += N + 1 < Depth
                         ? R"({"translation": [0, 1, 0], "children": [)" + std::to_string(N + 1) + "]}"
                         : R"({"translation": [0, 1, 0], "mesh": 0})";
        }
        return Nodes + "]";
    };
    ExpectRefused(WriteGltf("deep_nodes.gltf", {.Nodes = Chain(1'000'000)}),
                  "its node hierarchy is more than 1000 nodes deep; deeper hierarchies are refused");

    const std::string Nested = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    const std::string Path = WriteGltf("deep_extras.gltf", {});
    std::string Text;
    {
        std::ifstream In(Path);
        Text.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    Text.insert(1, "\"extras\": " + Nested + ", ");
    ExpectRefused(Write("deep_extras.gltf", Text), "its JSON nests arrays and objects more than 128 deep");

    FImportedMesh Mesh;
    std::string Error;
    ASSERT_TRUE(ImportMeshFile(WriteGltf("chain.gltf", {.Nodes = Chain(1000)}), {}, Mesh, Error)) << Error;
    ASSERT_EQ(Mesh.Positions.size(), 3u);
    float Lowest = 1e9f;
    for (const FImportedVector3& Position : Mesh.Positions)
    {
        Lowest = std::min(Lowest, Position.Z); // glTF +Y is the editor's +Z
    }
    EXPECT_FLOAT_EQ(Lowest, 1000.0f);
}
// Accessors are checked against what their use needs and what their buffer holds before the reader sees them.
TEST_F(BadMeshFile, MalformedAccessorsAreRefused)
{
    const std::string Good = WriteGltf("good.gltf", {});
    std::string Base;
    {
        std::ifstream In(Good);
        Base.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    auto Spoiled = [&](const std::string& From, const std::string& To)
    {
        std::string Text = Base;
        const size_t At = Text.find(From);
        EXPECT_NE(At, std::string::npos) << From;
        return At == std::string::npos ? Text : Text.replace(At, From.size(), To);
    };
    // 36 bytes of positions and 6 of indices: 42 bytes, base64 of 42 bytes is 56 characters.
    const std::string Data = R"("uri": "data:application/octet-stream;base64,)";
    struct FCase
    {
        const char* Name;
        std::string Text;
        const char* Expected;
    };
    const FCase Cases[] = {
        {"component_type", Spoiled(R"("componentType": 5126)", R"("componentType": 5127)"),
         "meshes/0/primitives/0/attributes/POSITION: accessor 0 has no valid componentType"},
        {"position_vec2", Spoiled(R"("type": "VEC3")", R"("type": "VEC2")"),
         "POSITION: accessor 0 holds VEC2 of componentType 5126, where POSITION must be VEC3 of floats "
         "(5126)"},
        {"unknown_type", Spoiled(R"("type": "VEC3")", R"("type": "VEC7")"), "accessor 0 has no valid type"},
        {"position_ints", Spoiled(R"("componentType": 5126)", R"("componentType": 5125)"),
         "where POSITION must be VEC3 of floats"},
        {"count_too_big", Spoiled(R"("count": 3, "type": "VEC3")", R"("count": 4, "type": "VEC3")"),
         "accessor 0 does not fit its buffer view: 4 elements of 12 bytes from byte 0 need more than its 36 "
         "bytes"},
        {"count_negative", Spoiled(R"("count": 3, "type": "VEC3")", R"("count": -3, "type": "VEC3")"),
         "accessor 0 has no valid count"},
        {"indices_float", Spoiled(R"("componentType": 5123)", R"("componentType": 5126)"),
         "meshes/0/primitives/0/indices: accessor 1 holds SCALAR of componentType 5126"},
        {"bad_base64", Spoiled(R"("uri": "good.bin")", Data + std::string(55, 'A') + "*\""),
         "buffer 0 is a data URI whose base64 is malformed"},
        {"short_base64", Spoiled(R"("uri": "good.bin")", Data + std::string(40, 'A') + "\""),
         "buffer 0 is a data URI of 30 bytes, fewer than its byteLength of 42"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ExpectRefused(Write(std::string(Case.Name) + ".gltf", Case.Text), Case.Expected);
    }
    FImportedMesh Mesh;
    std::string Error;
    EXPECT_TRUE(ImportMeshFile(Good, {}, Mesh, Error)) << Error;
}
} // namespace
