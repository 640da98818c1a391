#include "editor/LevelEditor.h"

#include "editor/ToolMenus.h"

void FUICommandList::MapAction(const std::string& CommandName, FExecuteAction Execute,
                               FCanExecuteAction CanExecute)
{
    Actions[CommandName] = FAction{std::move(Execute), std::move(CanExecute)};
}

void FUICommandList::UnmapAction(const std::string& CommandName)
{
    Actions.erase(CommandName);
}

bool FUICommandList::IsActionMapped(const std::string& CommandName) const
{
    return Actions.count(CommandName) > 0;
}

bool FUICommandList::TryExecuteAction(const std::string& CommandName) const
{
    const auto It = Actions.find(CommandName);
    if (It == Actions.end() || !It->second.Execute || (It->second.CanExecute && !It->second.CanExecute()))
    {
        return false;
    }
    const FExecuteAction Execute = It->second.Execute;
    Execute();
    return true;
}

void FLevelEditorModule::StartupModule()
{
    FModuleManager::Get().LoadModule("ToolMenus");
    if (UToolMenus* Menus = UToolMenus::Get())
    {
        Menus->RegisterMenu(MainMenuName);
        Menus->RegisterMenu(ToolsMenuName);
    }
}

void FLevelEditorModule::ShutdownModule()
{
    if (UToolMenus* Menus = UToolMenus::Get())
    {
        Menus->RemoveMenu(ToolsMenuName);
        Menus->RemoveMenu(MainMenuName);
    }
}
