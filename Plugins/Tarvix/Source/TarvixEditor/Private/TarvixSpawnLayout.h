#pragma once
// Where the spawn machine's viewport buttons go: the cluster beside the marker, kept inside the viewport, and
// the seven 36 x 36 buttons around its centre. Pure rules in canvas units (pixels divided by the DPI scale).

#include "TarvixSpawnTexts.h"

#include "core/Math/Color.h"
#include "core/Math/Vector2D.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace TarvixSpawnLayout
{
inline constexpr double ButtonSize = 36.0;

struct FButtonSpec
{
    const char* Label;
    FVector2D Offset; // from the cluster centre, x to the right, y downward
};

// In drawing order; the last one is the Spawn button.
inline constexpr int SpawnButtonIndex = 6;
inline const std::array<FButtonSpec, 7>& Buttons()
{
    namespace Texts = TarvixSpawnTexts;
    static const std::array<FButtonSpec, 7> Table{{
        {Texts::LabelMinusX, FVector2D(-44, 0)},
        {Texts::LabelPlusX, FVector2D(44, 0)},
        {Texts::LabelMinusY, FVector2D(0, 44)},
        {Texts::LabelPlusY, FVector2D(0, -44)},
        {Texts::LabelMinusZ, FVector2D(-44, 44)},
        {Texts::LabelPlusZ, FVector2D(44, -44)},
        {Texts::LabelSpawn, FVector2D(0, 0)},
    }};
    return Table;
}

// The colour of a button: by its number divided by two (the X, Y and Z pairs, then Spawn).
inline FLinearColor ButtonColor(int ButtonIndex)
{
    static const std::array<FLinearColor, 4> Colors{{
        FLinearColor(0.65f, 0.13f, 0.12f, 1.0f),
        FLinearColor(0.16f, 0.5f, 0.14f, 1.0f),
        FLinearColor(0.12f, 0.33f, 0.7f, 1.0f),
        FLinearColor(0.45f, 0.24f, 0.65f, 1.0f),
    }};
    return Colors[std::clamp(ButtonIndex / 2, 0, 3)];
}

// The shortcut word a button sends: "move:" and the label for a move button, "spawn" for Spawn.
inline std::string ButtonCommand(int ButtonIndex)
{
    if (ButtonIndex == SpawnButtonIndex)
    {
        return TarvixSpawnTexts::CommandSpawn;
    }
    return std::string(TarvixSpawnTexts::MoveCommandPrefix) + Buttons()[ButtonIndex].Label;
}

// The cluster centre for a marker projected at MarkerPixel (raw pixels) in a viewport of ViewportPixels at
// DPIScale, in canvas units; none when the marker is off screen. The cluster sits 145 units to the right of
// the marker, at least 80 from the left and top edges, 85 from the right and 95 from the bottom.
inline std::optional<FVector2D> ClusterCentre(const FVector2D& MarkerPixel, const FVector2D& ViewportPixels,
                                              double DPIScale)
{
    const double S = 1.0 / std::max(1.0, DPIScale);
    const double X = MarkerPixel.X * S, Y = MarkerPixel.Y * S;
    const double W = ViewportPixels.X * S, H = ViewportPixels.Y * S;
    if (!(X >= 0.0 && Y >= 0.0 && X <= W && Y <= H))
    {
        return std::nullopt;
    }
    return FVector2D(std::max(80.0, std::min(X + 145.0, std::max(80.0, W - 85.0))),
                     std::max(80.0, std::min(Y, std::max(80.0, H - 95.0))));
}

// One button as drawn: its number, label, tile (top-left corner and size) and label centre.
struct FButtonPlacement
{
    int Index;
    const char* Label;
    FVector2D TileMin;
    FVector2D TileSize;
    FVector2D LabelCentre;
};

// The buttons around a cluster centre, in drawing order; without the Spawn button when bOfferSpawn is false.
inline std::vector<FButtonPlacement> PlaceButtons(const FVector2D& Centre, bool bOfferSpawn)
{
    std::vector<FButtonPlacement> Placed;
    for (int Index = 0; Index < int(Buttons().size()); ++Index)
    {
        if (Index == SpawnButtonIndex && !bOfferSpawn)
        {
            continue;
        }
        const FVector2D LabelCentre = Centre + Buttons()[Index].Offset;
        Placed.push_back({Index, Buttons()[Index].Label, LabelCentre - FVector2D(ButtonSize / 2),
                          FVector2D(ButtonSize), LabelCentre});
    }
    return Placed;
}
} // namespace TarvixSpawnLayout
