#pragma once
// The "LevelEditor" module: the level editor's global command list and its main menu, including
// "LevelEditor.MainMenu.Tools" (registered with the tool menus when the module starts), and the console
// command "Editor.PressChord <chord> [Repeats]", which presses a chord in the level editor as a user would.

#include "core/ModuleManager.h"
#include "editor/UICommandList.h"

#include <memory>
#include <string>

class IConsoleObject;

class FLevelEditorModule : public IModuleInterface
{
  public:
    static constexpr const char* MainMenuName = "LevelEditor.MainMenu";
    static constexpr const char* ToolsMenuName = "LevelEditor.MainMenu.Tools";
    static constexpr const char* PressChordCommandName = "Editor.PressChord";
    // Logs what keeps the editor updating at full rate: viewport realtime overrides, UI throttling requests
    // and the background CPU throttle setting.
    static constexpr const char* ShowUpdateRateCommandName = "Editor.ShowUpdateRate";

    void StartupModule() override;
    void ShutdownModule() override;

    // The commands that work anywhere in the level editor; modules map theirs here.
    std::shared_ptr<FUICommandList> GetGlobalLevelEditorActions() const { return GlobalLevelEditorActions; }

    // A chord pressed in the level editor and held for Repeats key repeats: the press and each repeat go
    // through the global command list. Returns how many times an action ran.
    int PressChord(const FInputChord& Chord, int Repeats = 0) const;

  private:
    std::shared_ptr<FUICommandList> GlobalLevelEditorActions = std::make_shared<FUICommandList>();
    IConsoleObject* PressChordCommand = nullptr;
    IConsoleObject* ShowUpdateRateCommand = nullptr;
};
