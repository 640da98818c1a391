#include "editor/TabManager.h"

#include <gtest/gtest.h>

namespace
{
struct FTabManagerTest : testing::Test
{
    const std::string TabId = "TestTab";
    int Spawns = 0;
    std::weak_ptr<SWidget> LastContent;

    void SetUp() override
    {
        FGlobalTabmanager::Get()->RegisterNomadTabSpawner(
            TabId,
            [this](const FSpawnTabArgs& Args)
            {
                EXPECT_EQ(Args.TabId, TabId);
                ++Spawns;
                auto Content = std::make_shared<SWidget>();
                LastContent = Content;
                return SDockTab::Create({ETabRole::NomadTab, "Label", Content});
            });
    }
    void TearDown() override
    {
        FGlobalTabmanager::Get()->CloseAllTabs();
        FGlobalTabmanager::Get()->UnregisterNomadTabSpawner(TabId);
    }
};
} // namespace

TEST_F(FTabManagerTest, InvokeSpawnsOnceThenFocuses)
{
    auto Manager = FGlobalTabmanager::Get();
    const auto First = Manager->TryInvokeTab(TabId);
    ASSERT_TRUE(First);
    EXPECT_EQ(First->GetTabRole(), ETabRole::NomadTab);
    EXPECT_EQ(First->GetTabLabel(), "Label");
    EXPECT_TRUE(First->IsForeground());
    EXPECT_EQ(Manager->TryInvokeTab(TabId), First);
    EXPECT_EQ(Spawns, 1);
}

TEST_F(FTabManagerTest, ClosingDropsTabAndContentAndReopenSpawnsAgain)
{
    auto Manager = FGlobalTabmanager::Get();
    std::string Closed;
    const int Handle = Manager->AddOnTabClosed([&](const std::string& Id) { Closed = Id; });
    std::shared_ptr<SDockTab> Held = Manager->TryInvokeTab(TabId);
    ASSERT_FALSE(LastContent.expired());
    Held->RequestCloseTab();
    // Even with the tab still held, the content widget is gone.
    EXPECT_TRUE(LastContent.expired());
    EXPECT_FALSE(Held->GetContent());
    EXPECT_EQ(Closed, TabId);
    EXPECT_FALSE(Manager->FindExistingLiveTab(TabId));
    EXPECT_NE(Manager->TryInvokeTab(TabId), Held);
    EXPECT_EQ(Spawns, 2);
    Manager->RemoveOnTabClosed(Handle);
}

TEST_F(FTabManagerTest, SpawnerEntryCarriesMenuTextsAndGoesAway)
{
    auto Manager = FGlobalTabmanager::Get();
    auto Group = FWorkspaceItem::NewGroup("Tools");
    Manager->RegisterNomadTabSpawner("Other", [](const FSpawnTabArgs&) { return nullptr; })
        .SetDisplayName("Name")
        .SetTooltipText("Tip")
        .SetGroup(Group);
    const FTabSpawnerEntry* Entry = Manager->FindTabSpawner("Other");
    ASSERT_TRUE(Entry);
    EXPECT_EQ(Entry->GetDisplayName(), "Name");
    EXPECT_EQ(Entry->GetTooltipText(), "Tip");
    EXPECT_EQ(Entry->GetGroup(), Group);
    // A spawner that makes no tab leaves nothing open.
    EXPECT_FALSE(Manager->TryInvokeTab("Other"));
    EXPECT_TRUE(Manager->UnregisterNomadTabSpawner("Other"));
    EXPECT_FALSE(Manager->HasTabSpawner("Other"));
    EXPECT_FALSE(Manager->TryInvokeTab("Other"));
    EXPECT_FALSE(Manager->UnregisterNomadTabSpawner("Other"));
}
