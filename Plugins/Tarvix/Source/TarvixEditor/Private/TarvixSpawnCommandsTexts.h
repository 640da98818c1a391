#pragma once
// Every fixed text of the Spawn Machine keyboard commands: the binding context, each command's localized
// label and description, the shortcut word it sends and the Python statement that sends it.

#include "TarvixEditorTexts.h"

#include <array>
#include <string_view>

namespace TarvixSpawnCommandsTexts
{
using TarvixEditorTexts::FLocText;

inline constexpr const char* ContextName = "TarvixSpawnMachine";
inline constexpr FLocText ContextDescription{"SpawnCommands", "Tarvix Spawn Machine"};

// The context description is localized in the module's namespace; the commands' labels and descriptions in
// their sub-namespace, which has the same text, keyed by the command's name and by its name followed by
// DescriptionKeySuffix.
inline constexpr std::string_view CommandNamespace = TarvixEditorTexts::LocNamespace;
inline constexpr std::string_view DescriptionKeySuffix = "_ToolTip";

// The Python module the module imports and the statement that hands it a shortcut word (the words are fixed
// strings and go in unescaped).
inline constexpr const char* PythonPluginModuleName = TarvixEditorTexts::PythonPluginModuleName;
inline constexpr const char* ShortcutStatement =
    "import tarvix_spawn_machine; tarvix_spawn_machine.shortcut('%s')";

struct FCommandText
{
    std::string_view Name;        // the command's name; its icon is the context name, "." and this
    std::string_view Label;       // localized under the key Name
    std::string_view Description; // localized under the key Name + DescriptionKeySuffix
    std::string_view Word;        // the shortcut word the command sends
};

// In registration order.
inline constexpr std::array<FCommandText, 11> Commands = {{
    {"Select", "Select Spawn Machine", "Select the empty placement marker in Manual Spawn mode", "select"},
    {"Spawn", "Spawn Here", "Create a C1-C8 carrier at the marker", "spawn"},
    {"Edit", "Edit Rig Proxy", "Edit the selected carrier through a lightweight proxy", "edit"},
    {"Apply", "Apply Rig Proxy", "Apply the marker pose to its carrier", "apply"},
    {"Cancel", "Cancel Rig Proxy", "Discard the pending proxy pose", "cancel"},
    {"StepNX", "Step -X", "Move the selected Spawn Machine one configured step along -X", "move:-X"},
    {"StepPX", "Step +X", "Move the selected Spawn Machine one configured step along +X", "move:+X"},
    {"StepNY", "Step -Y", "Move the selected Spawn Machine one configured step along -Y", "move:-Y"},
    {"StepPY", "Step +Y", "Move the selected Spawn Machine one configured step along +Y", "move:+Y"},
    {"StepNZ", "Step -Z", "Move the selected Spawn Machine one configured step along -Z", "move:-Z"},
    {"StepPZ", "Step +Z", "Move the selected Spawn Machine one configured step along +Z", "move:+Z"},
}};
} // namespace TarvixSpawnCommandsTexts
