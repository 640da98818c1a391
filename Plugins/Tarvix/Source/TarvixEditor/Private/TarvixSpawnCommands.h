#pragma once
// FTarvixSpawnCommands: the Spawn Machine's eleven keyboard commands, one binding context of the editor.
// Each sends one shortcut word to the Python layer; the module maps them into the level editor's global
// command list.

#include "editor/Commands.h"
#include "editor/UICommandInfo.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class FTarvixSpawnCommands : public TCommands<FTarvixSpawnCommands>
{
  public:
    FTarvixSpawnCommands();
    void RegisterCommands() override;

    struct FCommandWord
    {
        std::shared_ptr<FUICommandInfo> Command;
        std::string_view Word; // the shortcut word the command sends
    };
    // The eleven commands in registration order, each with its shortcut word.
    std::array<FCommandWord, 11> GetCommandWords() const;

    std::shared_ptr<FUICommandInfo> Select;
    std::shared_ptr<FUICommandInfo> Spawn;
    std::shared_ptr<FUICommandInfo> Edit;
    std::shared_ptr<FUICommandInfo> Apply;
    std::shared_ptr<FUICommandInfo> Cancel;
    std::shared_ptr<FUICommandInfo> StepNX;
    std::shared_ptr<FUICommandInfo> StepPX;
    std::shared_ptr<FUICommandInfo> StepNY;
    std::shared_ptr<FUICommandInfo> StepPY;
    std::shared_ptr<FUICommandInfo> StepNZ;
    std::shared_ptr<FUICommandInfo> StepPZ;
};

// The statement that hands Word to the Python layer's Spawn Machine.
std::string SpawnShortcutStatement(std::string_view Word);

// A shortcut action: runs the statement for Word through the Python plug-in, to completion, when the module
// "PythonScriptPlugin" is loaded; does nothing otherwise. Its success is not read and nothing is logged.
void RunSpawnShortcut(std::string_view Word);
