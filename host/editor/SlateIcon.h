#pragma once
// FSlateIcon: an icon named by its style set and its style name ("EditorStyle", "TarvixSpawnMachine.Select").

#include "core/Name.h"

struct FSlateIcon
{
    FSlateIcon() = default;
    FSlateIcon(FName InStyleSetName, FName InStyleName)
        : StyleSet(std::move(InStyleSetName)), StyleName(std::move(InStyleName))
    {
    }

    const FName& GetStyleSetName() const { return StyleSet; }
    const FName& GetStyleName() const { return StyleName; }
    bool IsSet() const { return !StyleName.IsNone(); }

    bool operator==(const FSlateIcon&) const = default;

    FName StyleSet;
    FName StyleName;
};
