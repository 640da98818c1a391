#pragma once

// UWorldPartition: the actor descriptors of a level whose actors load and unload by region. Its outer is the
// world; it holds descriptor containers, the main level's first. Loading a descriptor spawns its actor into
// the world's persistent level from the saved form; unloading keeps the actor's current form in the
// descriptor (so an edit survives unload and load) and destroys the actor.
//
// Loading and unloading are not edits: nothing is recorded for undo, the package does not become dirty, and
// the undo history is cleared (as opening a level clears it), so that no undo step can refer to an unloaded
// actor.

#include "object/ObjectMacros.h"

#include "core/Math/Box.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class AActor;
class UActorDescContainer;
class UWorld;
class FWorldPartitionActorDesc;

// How actors go to and from their saved form; the level file room installs it (the same reader as level
// files).
struct FWorldPartitionActorIO
{
    // Spawns the actor of a saved form into the world; Where names the descriptor in error messages.
    std::function<AActor*(UWorld* World, const std::string& State, const std::string& Where,
                          std::string& Error)>
        Spawn;
    // The actor's saved form.
    std::function<std::string(const AActor* Actor)> Save;
};

class UWorldPartition : public UObject
{
    GENERATED_BODY()

  public:
    UWorld* GetWorld() const; // the outer

    // Containers of actor descriptors, in order (the main level's container first).
    std::vector<UActorDescContainer*> GetActorDescContainers() const;
    void ForEachActorDescContainer(const std::function<void(UActorDescContainer*)>& Function) const;
    // A new, empty container; null with a message when the name cannot name an object or is taken.
    UActorDescContainer* AddActorDescContainer(const std::string& Name, std::string* OutError = nullptr);

    // Every descriptor of every container, in order.
    std::vector<FWorldPartitionActorDesc*> GetActorDescs() const;
    // The descriptor of that guid (any case), or null.
    FWorldPartitionActorDesc* GetActorDesc(const std::string& Guid) const;
    // The descriptor of that actor name (any case), or null.
    FWorldPartitionActorDesc* GetActorDescByName(FName ActorName) const;
    // The descriptors whose bounds intersect (or touch) Box; descriptors without bounds never do.
    std::vector<FWorldPartitionActorDesc*> GetIntersectingActorDescs(const FBox& Box) const;

    // Loads or unloads the descriptors of these guids. Every guid is checked first: an unknown one changes
    // nothing. Loaded ones stay loaded, unloaded ones unloaded. A descriptor that fails to spawn is reported
    // and the others still load; false then, with every message.
    bool LoadActors(const std::vector<std::string>& Guids, std::string& OutError);
    bool UnloadActors(const std::vector<std::string>& Guids, std::string& OutError);

    // Refreshes a loaded descriptor from its actor: label, saved form and bounds (when the actor's meshes
    // give any). Saving a level calls it for each loaded descriptor.
    void UpdateActorDesc(FWorldPartitionActorDesc& Desc) const;

    static void SetActorIO(FWorldPartitionActorIO IO);
    static const FWorldPartitionActorIO& GetActorIO();

    // The box of the actor's static meshes in the world (invalid when it has none).
    static FBox ComputeActorBounds(const AActor* Actor);

    // Records the actor as the descriptor's loaded actor (the level file room does so for actors it spawns).
    static void SetLoadedActor(FWorldPartitionActorDesc& Desc, AActor* Actor);

    std::vector<UActorDescContainer*> Containers;
    // Every container's descriptors by guid and by actor name, kept as they are added (they are never
    // removed), so lookups do not walk every descriptor.
    std::unordered_map<std::string, FWorldPartitionActorDesc*> DescsByGuid;
    std::unordered_map<FName, FWorldPartitionActorDesc*, FNameHash> DescsByName;

  private:
    bool LoadActorDesc(FWorldPartitionActorDesc& Desc, std::string& Error);
    void UnloadActorDesc(FWorldPartitionActorDesc& Desc);
};
