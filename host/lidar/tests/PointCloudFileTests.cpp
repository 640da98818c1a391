// PLY and XYZ files read into point clouds: both PLY encodings with and without colours, other elements
// skipped, hostile headers and truncated bodies refused with their reason, and the cloud's re-centring and
// location offset.

#include "lidar/LidarPointCloud.h"
#include "lidar/PointCloudFileReader.h"

#include "object/Class.h"
#include "object/Function.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(const std::string& Text)
{
    return std::vector<uint8_t>(Text.begin(), Text.end());
}

template <typename T> void Append(std::vector<uint8_t>& Out, T Value)
{
    uint8_t Raw[sizeof(T)];
    std::memcpy(Raw, &Value, sizeof(T));
    Out.insert(Out.end(), Raw, Raw + sizeof(T));
}

// A binary little-endian PLY: a face element first (a list to skip), then two coloured vertices of doubles.
std::vector<uint8_t> BinaryPly(size_t DropLastBytes = 0)
{
    std::vector<uint8_t> File = Bytes("ply\r\nformat binary_little_endian 1.0\r\ncomment made by a test\r\n"
                                      "element face 1\r\nproperty list uchar int vertex_indices\r\n"
                                      "element vertex 2\r\nproperty double x\r\nproperty double y\r\n"
                                      "property double z\r\nproperty uchar red\r\nproperty uchar green\r\n"
                                      "property uchar blue\r\nend_header\r\n");
    Append<uint8_t>(File, 3);
    for (int32_t Index : {0, 1, 0})
    {
        Append<int32_t>(File, Index);
    }
    Append<double>(File, 1.5);
    Append<double>(File, -2.0);
    Append<double>(File, 1e6);
    File.insert(File.end(), {10, 20, 30});
    Append<double>(File, 0.0);
    Append<double>(File, 4.25);
    Append<double>(File, -7.0);
    File.insert(File.end(), {255, 0, 128});
    File.resize(File.size() - DropLastBytes);
    return File;
}
} // namespace

TEST(PointCloudFileReader, ReadsAsciiAndBinaryPly)
{
    FPointCloudFileData Data;
    std::string Error;
    ASSERT_TRUE(
        PointCloudFileReader::ParsePly(Bytes("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                             "property float y\nproperty float z\nproperty float "
                                             "intensity\nend_header\n1 2 3 0.5\n-1.5 0 2e2 1\n\n4 5 6 0\n"),
                                       "a.ply", Data, Error))
        << Error;
    ASSERT_EQ(Data.Positions.size(), 3u);
    EXPECT_EQ(Data.Positions[1], FVector(-1.5, 0, 200));
    EXPECT_TRUE(Data.Colors.empty());

    ASSERT_TRUE(PointCloudFileReader::ParsePly(BinaryPly(), "b.ply", Data, Error)) << Error;
    ASSERT_EQ(Data.Positions.size(), 2u);
    EXPECT_EQ(Data.Positions[0], FVector(1.5, -2.0, 1e6));
    EXPECT_EQ(Data.Positions[1], FVector(0.0, 4.25, -7.0));
    ASSERT_EQ(Data.Colors.size(), 2u);
    EXPECT_EQ(Data.Colors[0], FColor(10, 20, 30, 255));
    EXPECT_EQ(Data.Colors[1], FColor(255, 0, 128, 255));
}

TEST(PointCloudFileReader, RefusesBadPlyWithItsReason)
{
    const std::string Head = "ply\nformat ascii 1.0\n";
    const std::string Xyz = "property float x\nproperty float y\nproperty float z\n";
    const struct
    {
        std::string File;
        std::string Reason;
    } Cases[] = {
        {"", "not a PLY file"},
        {"plyx\nformat ascii 1.0\nend_header\n", "not a PLY file"},
        {"ply\nformat binary_big_endian 1.0\nelement vertex 0\n" + Xyz + "end_header\n", "big-endian"},
        {"ply\nformat utf16 1.0\n", "unknown format"},
        {"ply\nelement vertex 1\n" + Xyz + "end_header\n", "no format"},
        {Head + "element vertex 1\n" + Xyz, "no end_header"},
        {Head + "property float x\nend_header\n", "header line 3: a property before any element"},
        {Head + "element vertex -1\n" + Xyz + "end_header\n", "not a whole number"},
        {Head + "element vertex 99999999999999999999999\n" + Xyz + "end_header\n", "not a whole number"},
        {Head + "element vertex 1\nproperty quad x\nend_header\n", "unknown property type 'quad'"},
        {Head + "element vertex 1\nproperty list float int x\nend_header\n", "property list"},
        {Head + "element vertex 1\nbogus\nend_header\n", "unknown keyword 'bogus'"},
        {Head + "element face 0\nend_header\n", "no vertex element"},
        {Head + "element vertex 1\nproperty float x\nproperty float y\nend_header\n1 2\n", "x, y and z"},
        {Head + "element vertex 2\n" + Xyz + "end_header\n1 2 3\n4 5\n",
         "truncated: element vertex ends after 1 of 2"},
        {Head + "element vertex 1\n" + Xyz + "end_header\n1 two 3\n", "'two' is not a number"},
        {Head + "element vertex 1\n" + Xyz + "end_header\n1 nan 3\n", "not finite"},
        // A count far beyond the body is refused as truncated, without reserving for the count.
        {Head + "element vertex 4000000000000\n" + Xyz + "end_header\n1 2 3\n",
         "ends after 1 of 4000000000000"},
    };
    for (const auto& Case : Cases)
    {
        FPointCloudFileData Data;
        std::string Error;
        EXPECT_FALSE(PointCloudFileReader::ParsePly(Bytes(Case.File), "bad.ply", Data, Error)) << Case.File;
        EXPECT_NE(Error.find(Case.Reason), std::string::npos) << Error;
        EXPECT_EQ(Error.rfind("bad.ply: ", 0), 0u) << Error;
        EXPECT_TRUE(Data.Positions.empty());
    }
    for (size_t Dropped : {1u, 3u, 4u, 30u})
    {
        FPointCloudFileData Data;
        std::string Error;
        EXPECT_FALSE(PointCloudFileReader::ParsePly(BinaryPly(Dropped), "cut.ply", Data, Error));
        EXPECT_NE(Error.find("truncated"), std::string::npos) << Error;
    }
}

TEST(PointCloudFileReader, ReadsXyzAndRefusesBadLines)
{
    FPointCloudFileData Data;
    std::string Error;
    ASSERT_TRUE(PointCloudFileReader::ParseXyz(Bytes("# x y z r g b\n1 2 3 255 0 10\r\n\n4,5,6,1,2,3\n"),
                                               "c.xyz", Data, Error))
        << Error;
    ASSERT_EQ(Data.Positions.size(), 2u);
    EXPECT_EQ(Data.Positions[1], FVector(4, 5, 6));
    EXPECT_EQ(Data.Colors[0], FColor(255, 0, 10, 255));

    ASSERT_TRUE(PointCloudFileReader::ParseXyz(Bytes("1 2 3\n"), "p.xyz", Data, Error));
    EXPECT_TRUE(Data.Colors.empty());

    const struct
    {
        std::string File;
        std::string Reason;
    } Cases[] = {
        {"1 2\n", "line 1: expected at least three values"},
        {"1 2 3\n4 5 6 7\n", "line 2: 4 values where the first point has 3"},
        {"1 2 x\n", "line 1: 'x' is not a finite number"},
        {"1 2 3\n1 inf 3\n", "line 2: 'inf' is not a finite number"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_FALSE(PointCloudFileReader::ParseXyz(Bytes(Case.File), "bad.xyz", Data, Error));
        EXPECT_NE(Error.find(Case.Reason), std::string::npos) << Error;
    }
}

TEST(LidarPointCloud, ImportRecentresAndTheOffsetKeepsOriginalCoordinates)
{
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / "tarvix_lidar_test";
    std::filesystem::create_directories(Folder);
    const std::string File = (Folder / "cloud.XYZ").string();
    std::ofstream(File) << "100 0 0\n300 20 -10\n";

    std::string Error;
    ULidarPointCloud* Cloud = ULidarPointCloud::CreateFromFile(File, Error);
    ASSERT_NE(Cloud, nullptr) << Error;
    EXPECT_EQ(Cloud->LocationOffset, FVector(200, 10, -5));
    EXPECT_EQ(Cloud->GetPositions()[0], FVector(-100, -10, 5));

    // Through reflection, as the offset lock calls it.
    UFunction* SetOffset = Cloud->FindFunction(FName("SetLocationOffset"));
    ASSERT_NE(SetOffset, nullptr);
    FVector Zero = FVector::ZeroVector;
    Cloud->ProcessEvent(SetOffset, &Zero);
    EXPECT_EQ(Cloud->LocationOffset, FVector::ZeroVector);
    EXPECT_EQ(Cloud->GetPositions()[1], FVector(300, 20, -10));

    ULidarPointCloud* Kept = ULidarPointCloud::CreateFromFile(File, Error, false);
    ASSERT_NE(Kept, nullptr);
    EXPECT_EQ(Kept->GetPositions()[0], FVector(100, 0, 0));

    EXPECT_EQ(ULidarPointCloud::CreateFromFile((Folder / "missing.ply").string(), Error), nullptr);
    EXPECT_NE(Error.find("cannot be read"), std::string::npos);
    EXPECT_EQ(ULidarPointCloud::CreateFromFile((Folder / "cloud.las").string(), Error), nullptr);
    EXPECT_NE(Error.find("expected .ply or .xyz"), std::string::npos);
    std::filesystem::remove_all(Folder);
}
