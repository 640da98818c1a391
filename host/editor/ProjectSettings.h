#pragma once

// The project's settings the editor reads at start-up, from <Project>/Config/DefaultEngine.ini as the real
// editor keeps them:
//   [/Script/EngineSettings.GameMapsSettings]
//   EditorStartupMap=/Game/Maps/Example.Example

#include <optional>
#include <string>
#include <string_view>

namespace FProjectSettings
{
// The value of Key in [Section] of INI text (the last one wins; keys compare ignoring case; ';' and '#'
// start comments); none when absent.
std::optional<std::string> FindIniValue(std::string_view Text, std::string_view Section,
                                        std::string_view Key);

// The package of the level the editor opens first ("/Game/Maps/Example"), or "" when the project names none.
std::string EditorStartupMapPackage();
} // namespace FProjectSettings
