#include "editor/TabManager.h"

std::shared_ptr<SDockTab> SDockTab::Create(FArguments Args)
{
    return std::make_shared<SDockTab>(std::move(Args));
}

SDockTab::SDockTab(FArguments Args)
    : Role(Args.TabRole), Label(std::move(Args.Label)), Content(std::move(Args.Content))
{
}

bool SDockTab::IsForeground() const
{
    return !LayoutId.empty() && FGlobalTabmanager::Get()->GetForegroundTabId() == LayoutId &&
           FGlobalTabmanager::Get()->FindExistingLiveTab(LayoutId).get() == this;
}

void SDockTab::RequestCloseTab()
{
    if (!LayoutId.empty() && FGlobalTabmanager::Get()->FindExistingLiveTab(LayoutId).get() == this)
    {
        FGlobalTabmanager::Get()->CloseTab(LayoutId);
    }
}

std::shared_ptr<FWorkspaceItem> FWorkspaceItem::NewGroup(std::string DisplayName)
{
    return std::make_shared<FWorkspaceItem>(std::move(DisplayName));
}

std::shared_ptr<FWorkspaceItem> FWorkspaceItem::AddGroup(std::string GroupName)
{
    Children.push_back(NewGroup(std::move(GroupName)));
    return Children.back();
}

std::shared_ptr<FGlobalTabmanager> FGlobalTabmanager::Get()
{
    static const std::shared_ptr<FGlobalTabmanager> Instance = std::make_shared<FGlobalTabmanager>();
    return Instance;
}

FTabSpawnerEntry& FGlobalTabmanager::RegisterNomadTabSpawner(const std::string& TabId, FOnSpawnTab Spawn)
{
    auto& Slot = Spawners[TabId];
    Slot = std::make_unique<FTabSpawnerEntry>(TabId, std::move(Spawn));
    return *Slot;
}

bool FGlobalTabmanager::UnregisterNomadTabSpawner(const std::string& TabId)
{
    return Spawners.erase(TabId) > 0;
}

bool FGlobalTabmanager::HasTabSpawner(const std::string& TabId) const
{
    return Spawners.count(TabId) > 0;
}

const FTabSpawnerEntry* FGlobalTabmanager::FindTabSpawner(const std::string& TabId) const
{
    const auto It = Spawners.find(TabId);
    return It == Spawners.end() ? nullptr : It->second.get();
}

std::shared_ptr<SDockTab> FGlobalTabmanager::TryInvokeTab(const std::string& TabId)
{
    if (auto Open = FindExistingLiveTab(TabId))
    {
        ForegroundTabId = TabId;
        return Open;
    }
    const auto It = Spawners.find(TabId);
    if (It == Spawners.end() || !It->second->Spawn)
    {
        return nullptr;
    }
    // The spawner may register or unregister spawners itself: keep a copy of the callback.
    const FOnSpawnTab Spawn = It->second->Spawn;
    std::shared_ptr<SDockTab> Tab = Spawn(FSpawnTabArgs{TabId});
    if (!Tab)
    {
        return nullptr;
    }
    Tab->LayoutId = TabId;
    OpenTabs[TabId] = Tab;
    ForegroundTabId = TabId;
    return Tab;
}

std::shared_ptr<SDockTab> FGlobalTabmanager::FindExistingLiveTab(const std::string& TabId) const
{
    const auto It = OpenTabs.find(TabId);
    return It == OpenTabs.end() ? nullptr : It->second;
}

bool FGlobalTabmanager::CloseTab(const std::string& TabId)
{
    const auto It = OpenTabs.find(TabId);
    if (It == OpenTabs.end())
    {
        return false;
    }
    std::shared_ptr<SDockTab> Tab = std::move(It->second);
    OpenTabs.erase(It);
    if (ForegroundTabId == TabId)
    {
        ForegroundTabId = OpenTabs.empty() ? std::string() : OpenTabs.begin()->first;
    }
    // The content goes with the tab, even if someone still holds the tab itself.
    Tab->Content.reset();
    Tab.reset();
    const auto Callbacks = TabClosedCallbacks;
    for (const auto& [Handle, Callback] : Callbacks)
    {
        Callback(TabId);
    }
    return true;
}

void FGlobalTabmanager::CloseAllTabs()
{
    while (!OpenTabs.empty())
    {
        CloseTab(OpenTabs.begin()->first);
    }
}

std::vector<std::string> FGlobalTabmanager::GetOpenTabIds() const
{
    std::vector<std::string> Ids;
    for (const auto& [Id, Tab] : OpenTabs)
    {
        Ids.push_back(Id);
    }
    return Ids;
}

int FGlobalTabmanager::AddOnTabClosed(FOnTabClosed Callback)
{
    TabClosedCallbacks[NextHandle] = std::move(Callback);
    return NextHandle++;
}

void FGlobalTabmanager::RemoveOnTabClosed(int Handle)
{
    TabClosedCallbacks.erase(Handle);
}
