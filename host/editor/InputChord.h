#pragma once
// FInputChord: a key with the modifier keys held with it, written as users read it ("Shift+Alt+Left").

#include "editor/InputKeys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace EModifierKey
{
using Type = uint8_t;
inline constexpr Type None = 0;
inline constexpr Type Control = 1 << 0;
inline constexpr Type Alt = 1 << 1;
inline constexpr Type Shift = 1 << 2;
inline constexpr Type Command = 1 << 3;
} // namespace EModifierKey

struct FInputChord
{
    FKey Key;
    bool bShift = false;
    bool bCtrl = false;
    bool bAlt = false;
    bool bCmd = false;

    FInputChord() = default;
    explicit FInputChord(FKey InKey) : Key(std::move(InKey)) {}
    FInputChord(EModifierKey::Type Modifiers, FKey InKey)
        : Key(std::move(InKey)), bShift((Modifiers & EModifierKey::Shift) != 0),
          bCtrl((Modifiers & EModifierKey::Control) != 0), bAlt((Modifiers & EModifierKey::Alt) != 0),
          bCmd((Modifiers & EModifierKey::Command) != 0)
    {
    }

    // A chord of a known key; a chord without one binds nothing.
    bool IsValidChord() const { return Key.IsValid(); }
    // "Shift+Ctrl+Alt+Cmd+Key", with only the modifiers held; "" for a chord without a key.
    std::string ToString() const;

    bool operator==(const FInputChord&) const = default;
};

struct FInputChordParse
{
    std::optional<FInputChord> Chord;
    std::string Error; // why the text is no chord, when Chord is empty
};

// Reads "Shift+Alt+Left": modifiers (Shift, Ctrl or Control, Alt, Cmd or Command) and then exactly one key
// name, joined by "+", each ignoring case. Fails with a message for an unknown or missing key, a modifier
// given twice and anything after the key.
FInputChordParse ParseInputChord(std::string_view Text);
