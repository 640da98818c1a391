#pragma once
// The "LevelEditor" module: the level editor's global command list and its main menu, including
// "LevelEditor.MainMenu.Tools" (registered with the tool menus when the module starts).

#include "core/ModuleManager.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// Actions bound to command names. The level editor's global list is where modules map their commands.
class FUICommandList
{
  public:
    using FExecuteAction = std::function<void()>;
    using FCanExecuteAction = std::function<bool()>;

    void MapAction(const std::string& CommandName, FExecuteAction Execute, FCanExecuteAction CanExecute = {});
    void UnmapAction(const std::string& CommandName);
    bool IsActionMapped(const std::string& CommandName) const;
    // Runs the mapped action when it may run now; false otherwise.
    bool TryExecuteAction(const std::string& CommandName) const;
    size_t Num() const { return Actions.size(); }

  private:
    struct FAction
    {
        FExecuteAction Execute;
        FCanExecuteAction CanExecute;
    };
    std::map<std::string, FAction> Actions;
};

class FLevelEditorModule : public IModuleInterface
{
  public:
    static constexpr const char* MainMenuName = "LevelEditor.MainMenu";
    static constexpr const char* ToolsMenuName = "LevelEditor.MainMenu.Tools";

    void StartupModule() override;
    void ShutdownModule() override;

    std::shared_ptr<FUICommandList> GetGlobalLevelEditorActions() const { return GlobalLevelEditorActions; }

  private:
    std::shared_ptr<FUICommandList> GlobalLevelEditorActions = std::make_shared<FUICommandList>();
};
