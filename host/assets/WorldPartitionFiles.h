#pragma once

// The "world_partition" section of a level file: containers of actor descriptors, each with the actor's entry
// in the same form as an entry of "actors", its bounds and whether it is loaded:
//   "world_partition": {"containers": [{"name": "MainGrid", "actors": [
//       {"guid": "0123...", "actor": {...}, "bounds": {"min": {"X":..}, "max": {...}} | null, "loaded":
//       false}]}]}
// "guid" may be left out: it is then made from the container and actor names, so it stays the same across
// loads.

#include "assets/LevelActors.h"

#include "core/Math/Box.h"

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class UWorld;

namespace FWorldPartitionFiles
{
struct FDescPlan
{
    std::string Guid;
    FLevelActors::FActorPlan Actor;
    std::string ActorState; // the entry's JSON text
    std::string Label;
    FBox Bounds;
    bool bLoaded = false;
};
struct FContainerPlan
{
    std::string Name;
    std::vector<FDescPlan> Descs;
};

// Checks the section. ActorNames holds the lower-case names of the level's other actors; the section's actor
// names are added to it (each must be unique in the level). Errors name the JSON path.
bool PlanSection(const nlohmann::json& Section, std::set<std::string>& ActorNames,
                 std::vector<FContainerPlan>& Out, std::string& Error);
// Gives the world its World Partition with the planned descriptors and spawns the loaded ones.
bool BuildSection(UWorld* World, const std::vector<FContainerPlan>& Containers, std::string& Error);
// The section for the world (loaded descriptors refreshed from their actors first); null without a World
// Partition.
nlohmann::ordered_json SaveSection(const UWorld* World);
// Whether the actor is the loaded actor of one of the world's descriptors (the "actors" list leaves it out).
bool IsDescriptorActor(const UWorld* World, const class AActor* Actor);

// Installs the level file reader and writer of actor entries for World Partition loading and unloading.
void InstallActorIO();
} // namespace FWorldPartitionFiles
