#pragma once
// The Spawn Machine's chords as users press them, with the word each must send, in registration order.

#include <array>

namespace TarvixTest
{
struct FSpawnChord
{
    const char* Command;
    const char* Chord;
    const char* Word;
};

inline constexpr std::array<FSpawnChord, 11> SpawnChords = {{
    {"Select", "Shift+Alt+M", "select"},
    {"Spawn", "Shift+Alt+S", "spawn"},
    {"Edit", "Shift+Alt+P", "edit"},
    {"Apply", "Shift+Alt+Enter", "apply"},
    {"Cancel", "Shift+Alt+BackSpace", "cancel"},
    {"StepNX", "Shift+Alt+Left", "move:-X"},
    {"StepPX", "Shift+Alt+Right", "move:+X"},
    {"StepNY", "Shift+Alt+Down", "move:-Y"},
    {"StepPY", "Shift+Alt+Up", "move:+Y"},
    {"StepNZ", "Shift+Alt+PageDown", "move:-Z"},
    {"StepPZ", "Shift+Alt+PageUp", "move:+Z"},
}};
} // namespace TarvixTest
