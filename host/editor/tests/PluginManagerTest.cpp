#include "editor/PluginManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct FPluginManagerTest : testing::Test
{
    fs::path Root;

    void SetUp() override
    {
        Root = fs::temp_directory_path() / ("tarvix_plugins_" + std::to_string(::getpid()));
        fs::remove_all(Root);
        IPluginManager::Get().Reset();
    }
    void TearDown() override
    {
        IPluginManager::Get().Reset();
        fs::remove_all(Root);
    }
    void Write(const fs::path& File, const std::string& Text)
    {
        fs::create_directories(File.parent_path());
        std::ofstream(File) << Text;
    }
};
} // namespace

TEST_F(FPluginManagerTest, FindsDescriptorsFirstFolderWinning)
{
    const std::string Descriptor =
        R"({"FriendlyName": "Alpha", "Modules": [{"Name": "AlphaEditor", "Type": "Editor"}]})";
    Write(Root / "Project/Plugins/Alpha/Alpha.uplugin", Descriptor);
    Write(Root / "Project/Plugins/Alpha/Content/Python/alpha.py", "");
    Write(Root / "Project/Plugins/Group/Beta/Beta.uplugin", "{}");
    Write(Root / "Repo/Plugins/Alpha/Alpha.uplugin", "{}");
    Write(Root / "Repo/Plugins/Broken/Broken.uplugin", "{ not json");
    // Build output is never searched.
    Write(Root / "Repo/Plugins/Binaries/Gamma/Gamma.uplugin", "{}");

    const auto Problems = IPluginManager::Get().DiscoverPlugins(
        {(Root / "Project/Plugins").string(), (Root / "Missing").string(), (Root / "Repo/Plugins").string()});
    EXPECT_EQ(Problems.size(), 2u); // the second Alpha and the broken descriptor

    const auto Alpha = IPluginManager::Get().FindPlugin("Alpha");
    ASSERT_TRUE(Alpha);
    EXPECT_EQ(Alpha->GetBaseDir(), (Root / "Project/Plugins/Alpha").string());
    EXPECT_EQ(Alpha->GetFriendlyName(), "Alpha");
    ASSERT_EQ(Alpha->GetModules().size(), 1u);
    EXPECT_EQ(Alpha->GetModuleLibraryPath("AlphaEditor"),
              (Root / "Project/Plugins/Alpha/Binaries/Linux/libAlphaEditor.so").string());
    EXPECT_TRUE(IPluginManager::Get().FindPlugin("Beta"));
    EXPECT_FALSE(IPluginManager::Get().FindPlugin("Broken"));
    EXPECT_FALSE(IPluginManager::Get().FindPlugin("Gamma"));
    EXPECT_EQ(IPluginManager::Get().GetPythonPaths(),
              std::vector<std::string>{(Root / "Project/Plugins/Alpha/Content/Python").string()});
}

TEST_F(FPluginManagerTest, MissingModuleLibraryIsAClearError)
{
    Write(Root / "Plugins/Alpha/Alpha.uplugin", R"({"Modules": [{"Name": "AlphaEditor"}]})");
    IPluginManager::Get().DiscoverPlugins({(Root / "Plugins").string()});
    const auto Alpha = IPluginManager::Get().FindPlugin("Alpha");
    ASSERT_TRUE(Alpha);
    std::string Error;
    EXPECT_FALSE(IPluginManager::Get().LoadPluginModules(*Alpha, Error));
    EXPECT_NE(Error.find("libAlphaEditor.so"), std::string::npos) << Error;
}
