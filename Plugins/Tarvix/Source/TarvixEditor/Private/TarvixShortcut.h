#pragma once
// A Spawn Machine shortcut word ("spawn", "move:+X", ...) sent to the Python layer: the same statement for a
// keyboard chord and a viewport button, so the Python layer cannot tell them apart.

#include <string>
#include <string_view>

namespace TarvixShortcut
{
// The statement that hands Word to tarvix_spawn_machine.shortcut; the word is inserted as it is.
std::string Statement(std::string_view Word);
// Runs the statement when the Python plug-in is loaded; does nothing otherwise. Its result is not used.
void Run(std::string_view Word);
} // namespace TarvixShortcut
