#pragma once
// Docking tabs: the global tab manager with its nomad tab spawners, and the dock tab that holds one
// widget. One tab per tab name is open at a time; closing a tab drops the tab and its content.

#include "core/SWidget.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

enum class ETabRole
{
    MajorTab,
    PanelTab,
    NomadTab,
    DocumentTab
};

// A tab with a label and one content widget.
class SDockTab : public SWidget
{
  public:
    struct FArguments
    {
        ETabRole TabRole = ETabRole::PanelTab;
        std::string Label;
        std::shared_ptr<SWidget> Content;
    };

    static std::shared_ptr<SDockTab> Create(FArguments Args);
    explicit SDockTab(FArguments Args);

    ETabRole GetTabRole() const { return Role; }
    const std::string& GetTabLabel() const { return Label; }
    std::shared_ptr<SWidget> GetContent() const { return Content; }
    // The tab name it was spawned for ("" until the tab manager spawns it).
    const std::string& GetLayoutIdentifier() const { return LayoutId; }
    bool IsForeground() const;

    // Closes the tab through the global tab manager: the tab leaves it and its content is released.
    void RequestCloseTab();

  private:
    friend class FGlobalTabmanager;
    ETabRole Role;
    std::string Label;
    std::shared_ptr<SWidget> Content;
    std::string LayoutId;
};

struct FSpawnTabArgs
{
    std::string TabId;
};

using FOnSpawnTab = std::function<std::shared_ptr<SDockTab>(const FSpawnTabArgs&)>;

// A node of the window menus' structure; spawners are placed in one as their group.
class FWorkspaceItem
{
  public:
    static std::shared_ptr<FWorkspaceItem> NewGroup(std::string DisplayName);
    explicit FWorkspaceItem(std::string InDisplayName) : DisplayName(std::move(InDisplayName)) {}
    const std::string& GetDisplayName() const { return DisplayName; }
    std::shared_ptr<FWorkspaceItem> AddGroup(std::string GroupName);
    const std::vector<std::shared_ptr<FWorkspaceItem>>& GetChildItems() const { return Children; }

  private:
    std::string DisplayName;
    std::vector<std::shared_ptr<FWorkspaceItem>> Children;
};

// What a registered spawner offers the window menus. The setters return the entry for chaining.
class FTabSpawnerEntry
{
  public:
    FTabSpawnerEntry(std::string InTabId, FOnSpawnTab InSpawn)
        : TabId(std::move(InTabId)), Spawn(std::move(InSpawn))
    {
    }
    FTabSpawnerEntry& SetDisplayName(std::string Text)
    {
        DisplayName = std::move(Text);
        return *this;
    }
    FTabSpawnerEntry& SetTooltipText(std::string Text)
    {
        Tooltip = std::move(Text);
        return *this;
    }
    FTabSpawnerEntry& SetGroup(std::shared_ptr<FWorkspaceItem> Group)
    {
        ParentGroup = std::move(Group);
        return *this;
    }

    const std::string& GetTabId() const { return TabId; }
    const std::string& GetDisplayName() const { return DisplayName; }
    const std::string& GetTooltipText() const { return Tooltip; }
    std::shared_ptr<FWorkspaceItem> GetGroup() const { return ParentGroup.lock(); }

  private:
    friend class FGlobalTabmanager;
    std::string TabId;
    FOnSpawnTab Spawn;
    std::string DisplayName;
    std::string Tooltip;
    std::weak_ptr<FWorkspaceItem> ParentGroup;
};

// Game thread only.
class FGlobalTabmanager
{
  public:
    static std::shared_ptr<FGlobalTabmanager> Get();

    // Registers (or replaces) the spawner for a tab name.
    FTabSpawnerEntry& RegisterNomadTabSpawner(const std::string& TabId, FOnSpawnTab Spawn);
    // False when no spawner had that name. A tab that is open stays open.
    bool UnregisterNomadTabSpawner(const std::string& TabId);
    bool HasTabSpawner(const std::string& TabId) const;
    const FTabSpawnerEntry* FindTabSpawner(const std::string& TabId) const;

    // Brings the open tab of that name to the front, or spawns it through its spawner. Null when no
    // spawner is registered or the spawner returned no tab.
    std::shared_ptr<SDockTab> TryInvokeTab(const std::string& TabId);
    std::shared_ptr<SDockTab> FindExistingLiveTab(const std::string& TabId) const;
    // Drops the open tab of that name and its content; false when none was open.
    bool CloseTab(const std::string& TabId);
    void CloseAllTabs();

    std::string GetForegroundTabId() const { return ForegroundTabId; }
    std::vector<std::string> GetOpenTabIds() const;

    // Called after a tab has been closed, with its name (the editor program watches for the Studio).
    using FOnTabClosed = std::function<void(const std::string& TabId)>;
    int AddOnTabClosed(FOnTabClosed Callback);
    void RemoveOnTabClosed(int Handle);

  private:
    std::map<std::string, std::unique_ptr<FTabSpawnerEntry>> Spawners;
    std::map<std::string, std::shared_ptr<SDockTab>> OpenTabs;
    std::string ForegroundTabId;
    std::map<int, FOnTabClosed> TabClosedCallbacks;
    int NextHandle = 1;
};
