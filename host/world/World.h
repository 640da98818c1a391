#pragma once

// UWorld: a level and the actors in it. An editor world "Example" lives in the package "/Game/Maps/Example"
// as the object "Example", so paths read "/Game/Maps/Example.Example:PersistentLevel.StaticMeshActor_0".

#include "core/Math/IntVector.h"
#include "core/Math/Rotator.h"
#include "core/Math/Transform.h"
#include "core/Math/Vector.h"

#include "object/ObjectMacros.h"
#include "world/CollisionQueryParams.h"

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

class AActor;
struct FHitResult;
class ULevel;
class UWorldPartition;

namespace EWorldType
{
// What a world is for.
enum Type : uint8_t
{
    None,          // not yet given a purpose
    Game,          // a running game
    Editor,        // the level being edited
    PIE,           // a play-in-editor copy
    EditorPreview, // an asset editor's preview scene
    Inactive,      // loaded but not in use
};
} // namespace EWorldType

struct FActorSpawnParameters
{
    // The actor's object name; None picks "<Class>_<n>".
    FName Name;
    // The level to spawn into; the persistent level when null.
    ULevel* OverrideLevel = nullptr;
    EObjectFlags ObjectFlags = RF_Transactional;
    // When Name is taken: true picks a free name from it, false makes the spawn fail.
    bool bNoFail = false;
};

class UWorld : public UObject
{
    GENERATED_BODY()

  public:
    // Creates the package "/Game/Maps/<Name>" (or PackagePath when given), the world named Name in it and its
    // persistent level. The world is rooted until DestroyWorld. Null with a message when Name cannot name an
    // object or the package already holds a world of that name.
    static UWorld* CreateWorld(EWorldType::Type Type, std::string_view Name, std::string* OutError = nullptr,
                               std::string_view PackagePath = {});
    // Marks the world, its levels, actors and components as garbage and lets the collector have them.
    void DestroyWorld();

    EWorldType::Type GetWorldType() const { return WorldType; }
    bool IsEditorWorld() const; // Editor, EditorPreview or PIE
    bool IsGameWorld() const;   // Game or PIE
    bool IsPlayInEditor() const { return WorldType == EWorldType::PIE; }
    ULevel* GetPersistentLevel() const { return PersistentLevel; }
    ULevel* GetCurrentLevel() const { return PersistentLevel; }
    std::string GetMapName() const { return GetName(); }
    UWorld* GetWorld() const { return const_cast<UWorld*>(this); }

    // Creates an actor of Class in the level, with the root placed at Transform (when given), adds it to the
    // level's list (Modify first, so an open transaction records it) and registers its components. Null when
    // Class is not a concrete actor class, the name is taken (without bNoFail) or the world has no level.
    AActor* SpawnActor(UClass* Class, const FTransform* Transform = nullptr,
                       const FActorSpawnParameters& Parameters = FActorSpawnParameters());
    AActor* SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation,
                       const FActorSpawnParameters& Parameters = FActorSpawnParameters());
    template <class T>
    T* SpawnActor(const FTransform* Transform = nullptr, const FActorSpawnParameters& Parameters = {})
    {
        return dynamic_cast<T*>(SpawnActor(T::StaticClass(), Transform, Parameters));
    }
    template <class T>
    T* SpawnActor(const FVector& Location, const FRotator& Rotation = FRotator::ZeroRotator,
                  const FActorSpawnParameters& Parameters = {})
    {
        const FTransform Transform(Rotation, Location);
        return SpawnActor<T>(&Transform, Parameters);
    }

    // Calls Destroyed, detaches what is attached across actors, removes the actor from its level's list
    // (after Modify) and marks it and its components as garbage. False when the actor is invalid or not in
    // this world.
    bool DestroyActor(AActor* Actor);

    // The valid actors of every level.
    std::vector<AActor*> GetActors() const;
    template <class T> std::vector<T*> GetActorsOfClass() const
    {
        std::vector<T*> Typed;
        for (AActor* Actor : GetActors())
        {
            if (T* Cast = dynamic_cast<T*>(Actor))
            {
                Typed.push_back(Cast);
            }
        }
        return Typed;
    }

    // The first blocking hit on Channel between Start and End, against the per-triangle collision of the
    // world's registered primitives (world/CollisionQuery.h); true with OutHit filled when there is one,
    // false with OutHit cleared to the trace otherwise. Any thread may trace at once while the world does not
    // change.
    bool LineTraceSingleByChannel(
        FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
        const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
        const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;

    // The level's World Partition: its actor descriptors, loaded or not. Null for a level without one.
    UWorldPartition* GetWorldPartition() const { return WorldPartition; }
    // Gives the world a World Partition (once; later calls return the same one).
    UWorldPartition* CreateWorldPartition();

    EWorldType::Type WorldType = EWorldType::None;
    // The world's origin in the full coordinate space (moved for very large worlds); actors are relative to
    // it.
    FIntVector OriginLocation;
    ULevel* PersistentLevel = nullptr;
    UWorldPartition* WorldPartition = nullptr;
    // Counts changes to what the world draws (read through FWorldRenderState::GetRevision,
    // world/RenderState.h).
    std::atomic<uint64_t> RenderStateRevision{0};
    // True while DestroyWorld takes the world apart: each change then counts for drawing without the check of
    // what hangs below a scene component, which over a deep attachment chain would make the teardown
    // quadratic.
    bool bTearingDown = false;
};
