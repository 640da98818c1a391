#pragma once
// FKey and EKeys: the keyboard keys and mouse buttons the editor's input knows, by their engine names
// ("M", "Enter", "PageUp", "LeftMouseButton").

#include "core/Name.h"

#include <string_view>
#include <vector>

class FKey
{
  public:
    FKey() = default;
    explicit FKey(FName InName) : KeyName(std::move(InName)) {}

    const FName& GetFName() const { return KeyName; }
    const std::string& ToString() const { return KeyName.ToString(); }
    // True for a key EKeys knows.
    bool IsValid() const;
    bool IsMouseButton() const;

    bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
    bool operator!=(const FKey& Other) const { return !(*this == Other); }
    bool operator<(const FKey& Other) const { return KeyName < Other.KeyName; }

  private:
    FName KeyName;
};

struct EKeys
{
    static const FKey Invalid;

    static const FKey A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z;
    static const FKey Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine;
    static const FKey F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12;

    static const FKey Enter, BackSpace, Tab, Escape, SpaceBar, Delete, Insert, Home, End, PageUp, PageDown;
    static const FKey Left, Right, Up, Down;

    static const FKey LeftMouseButton, RightMouseButton, MiddleMouseButton;

    // The known key of that name (compared ignoring case, so "pageup" is PageUp); Invalid otherwise.
    static FKey GetKeyByName(std::string_view Name);
    // Every known key, letters first.
    static const std::vector<FKey>& GetAllKeys();
};
