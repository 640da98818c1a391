#pragma once

// FWorldPartitionActorDesc: what a World Partition level knows of one actor while the actor may not exist:
// its guid, name, label, class, editor bounds and its saved form (the actor's entry as a level file writes
// it). Loading spawns the actor from the saved form; unloading stores the actor's current form and destroys
// it.

#include "core/Math/Box.h"
#include "core/Name.h"
#include "object/WeakObjectPtr.h"

#include <string>
#include <string_view>

class AActor;
class UActorDescContainer;

class FWorldPartitionActorDesc
{
  public:
    FWorldPartitionActorDesc(std::string Guid, FName ActorName, std::string ActorLabel,
                             std::string ActorClassPath, const FBox& EditorBounds, std::string ActorState);

    // 32 upper-case hexadecimal digits, unique within the world.
    const std::string& GetGuid() const { return Guid; }
    FName GetActorName() const { return ActorName; }
    const std::string& GetActorLabel() const { return ActorLabel; }
    // The class's path name ("/Script/Engine.StaticMeshActor").
    const std::string& GetActorClassPath() const { return ActorClassPath; }
    // The box the actor takes in the world; invalid when the descriptor has no bounds.
    FBox GetEditorBounds() const { return EditorBounds; }

    // The actor exists in the editor world (an actor deleted since counts only with bEvenIfPendingKill).
    bool IsLoaded(bool bEvenIfPendingKill = false) const;
    AActor* GetActor(bool bEvenIfPendingKill = true) const;

    // The saved form of the actor: a level file's actor entry as JSON text, as of the last load of the level
    // or the last unload of the actor.
    const std::string& GetActorState() const { return ActorState; }
    UActorDescContainer* GetContainer() const { return Container; }

    // A guid made from a text: the same text always gives the same guid.
    static std::string MakeGuid(std::string_view Seed);
    // Whether the text is a guid as GetGuid gives them (any case).
    static bool IsValidGuid(std::string_view Text);

  private:
    friend class UWorldPartition;
    friend class UActorDescContainer;

    std::string Guid;
    FName ActorName;
    std::string ActorLabel;
    std::string ActorClassPath;
    FBox EditorBounds;
    std::string ActorState;
    TWeakObjectPtr<AActor> Actor;
    UActorDescContainer* Container = nullptr;
};
