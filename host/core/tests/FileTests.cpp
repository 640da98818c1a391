#include "core/FileHelper.h"
#include "core/FileManager.h"
#include "core/Paths.h"
#include "core/PlatformFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
class FileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Root = std::filesystem::temp_directory_path() /
               ("tarvix_core_files_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
    }
    void TearDown() override
    {
        std::error_code Error;
        std::filesystem::permissions(Root / "ro.txt", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, Error);
        std::filesystem::remove_all(Root, Error);
    }
    std::string PathOf(const std::string& Name) const { return (Root / Name).string(); }
    void WriteRaw(const std::string& Name, const std::string& Bytes) const
    {
        std::ofstream(Root / Name, std::ios::binary) << Bytes;
    }
    std::string ReadRaw(const std::string& Name) const
    {
        std::ifstream File(Root / Name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    }
    std::filesystem::path Root;
};
} // namespace

TEST(PathsTest, ConvertRelativePathToFullNormalises)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"/a/b/../c", "/a/c"},
        {"/a/./b//c/", "/a/b/c/"},
        {"\\a\\b\\..\\c.txt", "/a/c.txt"},
        {"/a/b/../../..", "/"},
        {"/a/b/..", "/a"},
        {"/../x", "/x"},
        {"/", "/"},
    };
    for (const auto& [Input, Expected] : Cases)
    {
        EXPECT_EQ(FPaths::ConvertRelativePathToFull(Input), Expected) << Input;
    }
    EXPECT_EQ(FPaths::ConvertRelativePathToFull("/base/dir", "x/../y"), "/base/dir/y");
    const std::string Cwd = std::filesystem::current_path().generic_string();
    EXPECT_EQ(FPaths::ConvertRelativePathToFull("sub/./f"), Cwd + "/sub/f");
}

TEST(PathsTest, CombineAndProjectFolders)
{
    EXPECT_EQ(FPaths::Combine("a", "b"), "a/b");
    EXPECT_EQ(FPaths::Combine("a/", "b"), "a/b");
    EXPECT_EQ(FPaths::Combine("a\\", "b"), "a\\b");
    EXPECT_EQ(FPaths::Combine("a", "/b"), "a/b");
    EXPECT_EQ(FPaths::Combine("a/", "/b"), "a//b"); // joining does not normalise
    EXPECT_EQ(FPaths::Combine("", "b"), "b");
    EXPECT_EQ(FPaths::Combine("a", "b", "c.txt"), "a/b/c.txt");

    FPaths::SetProjectDir("/projects/demo/./x/..");
    EXPECT_EQ(FPaths::ProjectDir(), "/projects/demo/");
    EXPECT_EQ(FPaths::ProjectSavedDir(), "/projects/demo/Saved/");
    EXPECT_EQ(FPaths::ProjectLogDir(), "/projects/demo/Saved/Logs/");

    EXPECT_EQ(FPaths::GetCleanFilename("file:///c/dir/index.html"), "index.html");
    EXPECT_EQ(FPaths::GetCleanFilename("C:\\dir\\a.js"), "a.js");
    EXPECT_EQ(FPaths::GetBaseFilename("/a/b.c.txt"), "b.c");
    EXPECT_EQ(FPaths::GetExtension("/a/b.c.txt"), "txt");
    EXPECT_EQ(FPaths::GetExtension("/a/b.c.txt", true), ".txt");
    EXPECT_EQ(FPaths::GetPath("/a/b/c.txt"), "/a/b");
}

TEST_F(FileTest, ProjectFilePathIsTheFolderDescriptorFirstByName)
{
    FPaths::SetProjectDir(Root.string());
    EXPECT_EQ(FPaths::GetProjectFilePath(), ""); // a folder without a descriptor
    WriteRaw("Zeta.uproject", "{}");
    WriteRaw("Alpha.uproject", "{}");
    WriteRaw("Alpha.uproject.bak", "{}");
    EXPECT_EQ(FPaths::GetProjectFilePath(), FPaths::ProjectDir() + "Alpha.uproject");
}

TEST_F(FileTest, LoadFileToStringDecodesByteOrderMarks)
{
    const std::string Text = "caf\xC3\xA9 \xE2\x82\xAC"; // "café €"
    const std::pair<const char*, std::string> Files[] = {
        {"plain.txt", Text},
        {"bom8.txt", "\xEF\xBB\xBF" + Text},
        {"le16.txt", std::string("\xFF\xFE"
                                 "c\0a\0f\0\xE9\0 \0\xAC\x20",
                                 14)},
        {"be16.txt", std::string("\xFE\xFF"
                                 "\0c\0a\0f\0\xE9\0 \x20\xAC",
                                 14)},
    };
    for (const auto& [Name, Bytes] : Files)
    {
        WriteRaw(Name, Bytes);
        std::string Loaded = "stale";
        ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, PathOf(Name))) << Name;
        EXPECT_EQ(Loaded, Text) << Name;
    }
    WriteRaw("empty.txt", "");
    std::string Loaded = "stale";
    EXPECT_TRUE(FFileHelper::LoadFileToString(Loaded, PathOf("empty.txt")));
    EXPECT_EQ(Loaded, "");
}

TEST_F(FileTest, LoadFileToStringFailsOnMissingFilesAndFolders)
{
    std::string Loaded = "stale";
    EXPECT_FALSE(FFileHelper::LoadFileToString(Loaded, PathOf("missing.txt")));
    EXPECT_EQ(Loaded, "");
    Loaded = "stale";
    EXPECT_FALSE(FFileHelper::LoadFileToString(Loaded, Root.string()));
    EXPECT_EQ(Loaded, "");
}

TEST_F(FileTest, SaveStringToFileWritesUtf8WithoutBomAndCreatesFolders)
{
    const std::string Text = "\xC3\xA9t\xC3\xA9\n";
    ASSERT_TRUE(FFileHelper::SaveStringToFile(
        Text, PathOf("new/sub/out.txt"), EEncodingOptions::ForceUTF8WithoutBOM, &IFileManager::Get(), 0));
    EXPECT_EQ(ReadRaw("new/sub/out.txt"), Text);

    ASSERT_TRUE(FFileHelper::SaveStringToFile("", PathOf("new/sub/out.txt"))); // replaces, empty file
    EXPECT_EQ(ReadRaw("new/sub/out.txt"), "");

    ASSERT_TRUE(FFileHelper::SaveStringToFile("\xC3\xA9", PathOf("u16.txt"), EEncodingOptions::ForceUnicode));
    EXPECT_EQ(ReadRaw("u16.txt"), std::string("\xFF\xFE\xE9\0", 4));
    ASSERT_TRUE(FFileHelper::SaveStringToFile("x", PathOf("bom.txt"), EEncodingOptions::ForceUTF8));
    EXPECT_EQ(ReadRaw("bom.txt"), "\xEF\xBB\xBFx");

    EXPECT_FALSE(FFileHelper::SaveStringToFile("x", Root.string())); // a folder is in the way
}

TEST_F(FileTest, DeleteHonoursItsFlags)
{
    IFileManager& Files = IFileManager::Get();
    EXPECT_TRUE(Files.Delete(PathOf("missing.txt"), false, true, true));
    EXPECT_FALSE(Files.Delete(PathOf("missing.txt"), true, true, true));

    WriteRaw("ro.txt", "x");
    IPlatformFile& Platform = FPlatformFileManager::Get().GetPlatformFile();
    ASSERT_TRUE(Platform.SetReadOnly(PathOf("ro.txt"), true));
    EXPECT_TRUE(Platform.IsReadOnly(PathOf("ro.txt")));
    EXPECT_FALSE(Files.Delete(PathOf("ro.txt"), false, false, true));
    EXPECT_TRUE(FPaths::FileExists(PathOf("ro.txt")));
    EXPECT_TRUE(Files.Delete(PathOf("ro.txt"), false, true, true));
    EXPECT_FALSE(FPaths::FileExists(PathOf("ro.txt")));

    EXPECT_FALSE(Files.Delete(Root.string(), false, true, true)); // never a folder
}

TEST_F(FileTest, CreateDirectoryTreeMakesMissingParents)
{
    IPlatformFile& Platform = FPlatformFileManager::Get().GetPlatformFile();
    EXPECT_TRUE(Platform.CreateDirectoryTree(PathOf("a/b/c")));
    EXPECT_TRUE(FPaths::DirectoryExists(PathOf("a/b/c")));
    EXPECT_TRUE(Platform.CreateDirectoryTree(PathOf("a/b/c"))); // existing is fine
    WriteRaw("file", "x");
    EXPECT_FALSE(Platform.CreateDirectoryTree(PathOf("file/sub")));
}
