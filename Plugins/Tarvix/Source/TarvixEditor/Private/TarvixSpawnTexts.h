#pragma once
// Every fixed text of the spawn machine and its viewport buttons: class tooltips, the category, component
// names, tags, and the buttons' labels and commands.

#include "TarvixHelperTag.h"

namespace TarvixSpawnTexts
{
inline constexpr const char* SpawnMachineTooltip =
    "Child-free editor placement marker. Camera views are never attached here.";
inline constexpr const char* SpawnControlsTooltip =
    "Dedicated component so viewport buttons never affect unrelated scene objects.";
inline constexpr const char* SpawnControlsHiddenCategories = "Trigger PhysicsVolume";
inline constexpr const char* Category = "Spawn Machine";

inline constexpr const char* PlacementFrameName = "PlacementFrame";
inline constexpr const char* AxisXName = "X";
inline constexpr const char* AxisYName = "Y";
inline constexpr const char* AxisZName = "Z";

inline constexpr const char* HelperTag = TarvixHelperTag;
inline constexpr const char* SpawnMachineTag = "TarvixSpawnMachine";

// A move button's command is this prefix followed by its label.
inline constexpr const char* MoveCommandPrefix = "move:";
inline constexpr const char* LabelMinusX = "-X";
inline constexpr const char* LabelPlusX = "+X";
inline constexpr const char* LabelMinusY = "-Y";
inline constexpr const char* LabelPlusY = "+Y";
inline constexpr const char* LabelMinusZ = "-Z";
inline constexpr const char* LabelPlusZ = "+Z";
inline constexpr const char* LabelSpawn = "Spawn";
inline constexpr const char* CommandSpawn = "spawn";
} // namespace TarvixSpawnTexts
