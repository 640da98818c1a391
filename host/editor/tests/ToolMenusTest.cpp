#include "editor/ToolMenus.h"

#include <gtest/gtest.h>

TEST(ToolMenus, StartupCallbacksWaitForTheMenuSystemAndCanBeWithdrawn)
{
    UToolMenus::StopMenuSystem();
    int Ran = 0, Withdrawn = 0;
    int Owner = 0, OtherOwner = 0;
    UToolMenus::RegisterStartupCallback([&] { ++Ran; }, FToolMenuOwner(&Owner));
    UToolMenus::RegisterStartupCallback([&] { ++Withdrawn; }, FToolMenuOwner(&OtherOwner));
    UToolMenus::UnRegisterStartupCallback(FToolMenuOwner(&OtherOwner));
    EXPECT_EQ(Ran, 0);
    UToolMenus::StartMenuSystem();
    EXPECT_EQ(Ran, 1);
    EXPECT_EQ(Withdrawn, 0);
    // Once ready, a callback runs at once.
    UToolMenus::RegisterStartupCallback([&] { ++Ran; }, FToolMenuOwner(&Owner));
    EXPECT_EQ(Ran, 2);
    UToolMenus::StopMenuSystem();
}

TEST(ToolMenus, EntriesAreRemovedByOwnerOnly)
{
    UToolMenus::StartMenuSystem();
    UToolMenus* Menus = UToolMenus::Get();
    ASSERT_TRUE(Menus);
    EXPECT_FALSE(Menus->ExtendMenu("Menu.Test"));
    Menus->RegisterMenu("Menu.Test");
    int Clicks = 0;
    int Mine = 0;
    {
        FToolMenuOwnerScoped Scope{FToolMenuOwner(&Mine)};
        FToolMenuSection& Section = Menus->ExtendMenu("Menu.Test")->FindOrAddSection("Shared");
        Section.AddMenuEntry("MyEntry", "Mine", "", FSlateIcon(), FUIAction([&] { ++Clicks; }));
        Menus->ExtendMenu("Menu.Test")
            ->FindOrAddSection("MyOwn")
            .AddMenuEntry("Only", "", "", FSlateIcon(), FUIAction());
    }
    {
        FToolMenuOwnerScoped Scope{FToolMenuOwner("Other")};
        Menus->ExtendMenu("Menu.Test")
            ->FindOrAddSection("Shared")
            .AddMenuEntry("TheirEntry", "", "", FSlateIcon(), FUIAction());
    }
    EXPECT_TRUE(Menus->ExecuteEntry("Menu.Test", "Shared", "MyEntry"));
    EXPECT_EQ(Clicks, 1);

    UToolMenus::UnregisterOwner(FToolMenuOwner(&Mine));
    UToolMenu* Menu = Menus->FindMenu("Menu.Test");
    ASSERT_TRUE(Menu->FindSection("Shared"));
    EXPECT_FALSE(Menu->FindSection("Shared")->FindEntry("MyEntry"));
    EXPECT_TRUE(Menu->FindSection("Shared")->FindEntry("TheirEntry"));
    EXPECT_FALSE(Menu->FindSection("MyOwn"));
    EXPECT_FALSE(Menus->ExecuteEntry("Menu.Test", "Shared", "MyEntry"));
    UToolMenus::StopMenuSystem();
}
