#pragma once

// World Partition from scripts: the descriptors of the level open in the editor, and loading and unloading
// their actors by guid or by region (unreal.WorldPartitionBlueprintLibrary). A box whose is_valid is false
// but whose corners are given in order (unreal.Box(min, max)) is taken as that box.

#include "core/Math/Box.h"
#include "object/ObjectMacros.h"

#include <string>
#include <vector>

// What a script sees of one actor descriptor (unreal.ActorDescView).
struct FActorDescView
{
    std::string Guid;
    std::string ActorName;
    std::string ActorLabel;
    std::string ActorClass; // the class's path name
    FBox Bounds;            // IsValid false when the descriptor has no bounds
    bool bIsLoaded = false;
};

class UWorldPartitionBlueprintLibrary : public UObject
{
    GENERATED_BODY()
  public:
    // Every descriptor of the editor world, containers in order (empty, and a logged error, without World
    // Partition).
    static std::vector<FActorDescView> GetActorDescs();
    // The descriptors whose bounds intersect or touch Box.
    static std::vector<FActorDescView> GetIntersectingActorDescs(const FBox& Box);
    // Spawns / destroys the actors of these descriptors; false (with a logged reason) for an unknown guid,
    // which changes nothing, or an actor that could not spawn.
    static bool LoadActors(const std::vector<std::string>& ActorGuids);
    static bool UnloadActors(const std::vector<std::string>& ActorGuids);
    // Loads / unloads every descriptor whose bounds intersect Box; false without World Partition.
    static bool LoadRegion(const FBox& Box);
    static bool UnloadRegion(const FBox& Box);
};
