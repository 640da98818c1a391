#include "editor/DesktopPlatform.h"
#include "editor/EditorModules.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
struct FScriptedDialogs : IDesktopPlatform
{
    std::string LastTitle, LastFile;
    bool bConfirm = true;
    bool Answer(const std::string& Title, const std::string& File, std::vector<std::string>& Out)
    {
        LastTitle = Title;
        LastFile = File;
        Out = {"/chosen.tarvix"};
        return bConfirm;
    }
    bool OpenFileDialog(const void*, const std::string& Title, const std::string&, const std::string& File,
                        const std::string&, uint32_t, std::vector<std::string>& Out) override
    {
        return Answer(Title, File, Out);
    }
    bool SaveFileDialog(const void*, const std::string& Title, const std::string&, const std::string& File,
                        const std::string&, uint32_t, std::vector<std::string>& Out) override
    {
        return Answer(Title, File, Out);
    }
};
} // namespace

TEST(DesktopPlatform, HeadlessHasNoPlatformAndTestsCanInstallOne)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    RegisterEditorModules();
    EXPECT_FALSE(FDesktopPlatformModule::IsDesktopAvailable());
    EXPECT_EQ(FDesktopPlatformModule::Get(), nullptr);

    auto Scripted = std::make_shared<FScriptedDialogs>();
    FDesktopPlatformModule::SetPlatformOverride(Scripted);
    EXPECT_EQ(FDesktopPlatformModule::Get(), Scripted.get());
    FDesktopPlatformModule::SetPlatformOverride(nullptr);
    EXPECT_EQ(FDesktopPlatformModule::Get(), nullptr);
}

TEST(DesktopPlatform, ZenityArgumentsCarryTitleStartAndFilters)
{
    const auto Save =
        MakeZenityFileDialogArgs(true, "Save it", "/home/me", "rig.tarvix",
                                 "Tarvix setup (*.tarvix)|*.tarvix|All|*.a;*.b", EFileDialogFlags::None);
    EXPECT_EQ(Save, (std::vector<std::string>{"--file-selection", "--title=Save it", "--save",
                                              "--confirm-overwrite", "--filename=/home/me/rig.tarvix",
                                              "--file-filter=Tarvix setup (*.tarvix) | *.tarvix",
                                              "--file-filter=All | *.a *.b"}));
    const auto Open = MakeZenityFileDialogArgs(false, "Open", "", "", "", EFileDialogFlags::Multiple);
    EXPECT_EQ(Open,
              (std::vector<std::string>{"--file-selection", "--title=Open", "--multiple", "--separator=\n"}));
}
