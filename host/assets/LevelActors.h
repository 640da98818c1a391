#pragma once

// The actors of a level file, one entry at a time: checking an entry ({"name", "class", "root", "properties",
// "components"}, each component {"name", "class", "parent", "properties", "subobjects"}), building checked
// entries into a world and writing an actor back as an entry. Level files use it for their "actors" list and
// World Partition descriptors for the saved form of their actors.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class AActor;
class UClass;
class UObject;
class UWorld;

namespace FLevelActors
{
// An object inside a component that is not itself a component (a material instance the component made).
struct FSubobjectPlan
{
    std::string Name;
    UClass* Class = nullptr;
    const nlohmann::json* Properties = nullptr;
    std::string Path;
};
// What the file says about one component, checked before anything is built.
struct FComponentPlan
{
    std::string Name;
    UClass* Class = nullptr;
    std::string Parent; // "" for none; "Comp" or "Actor.Comp"
    const nlohmann::json* Properties = nullptr;
    std::vector<FSubobjectPlan> Subobjects;
    std::string Path; // JSON path of the entry
};
// What the file says about one actor. Points into the parsed document, which must outlive the plan.
struct FActorPlan
{
    std::string Name;
    UClass* Class = nullptr;
    std::string Root;
    const nlohmann::json* Properties = nullptr;
    std::vector<FComponentPlan> Components;
    std::string Path;
};

// Checks one actor entry found at Path: keys, name, class, root and components. Parents are checked by
// CheckAttachments, across the actors that load together.
bool PlanActor(const nlohmann::json& Entry, const std::string& Path, FActorPlan& Out, std::string& Error);
// Roots and parents must name scene components among Actors, and attachments must not loop.
bool CheckAttachments(const std::vector<FActorPlan>& Actors, std::string& Error);
// Spawns the planned actors into the world's persistent level, sets their properties, attachments and roots,
// then runs PostLoad and registers their components. Actors spawned before a failure stay (the caller
// discards the world or destroys them).
bool BuildActors(UWorld* World, const std::vector<FActorPlan>& Plans, std::vector<AActor*>& OutSpawned,
                 std::string& Error);
// The objects each component holds that are saved with it (neither actors nor components, not transient),
// found in one pass over the objects inside Outer (a level, or one actor).
using FHeldObjects = std::map<const UObject*, std::vector<UObject*>>;
FHeldObjects CollectHeldObjects(const UObject* Outer);
// The actor as a level file entry; Held from CollectHeldObjects of its level or of the actor (found here when
// null).
nlohmann::ordered_json SaveActor(const AActor* Actor, const FHeldObjects* Held = nullptr);

// Helpers shared by the readers of level files.
bool CheckKeys(const nlohmann::json& Entry, const std::string& Path, std::initializer_list<const char*> Known,
               std::string& Error);
const nlohmann::json* ReadProperties(const nlohmann::json& Entry, const std::string& Path,
                                     std::string& Error);
const nlohmann::json& PropertiesOrNone(const nlohmann::json* Value);
} // namespace FLevelActors
