#pragma once

// UActorDescContainer: a named list of actor descriptors of a World Partition level. Its outer is the world
// partition; it owns its descriptors.

#include "object/ObjectMacros.h"

#include "world/WorldPartitionActorDesc.h"

#include <memory>
#include <vector>

class UWorldPartition;

class UActorDescContainer : public UObject
{
    GENERATED_BODY()

  public:
    UWorldPartition* GetWorldPartition() const; // the outer
    // The descriptors, in the order they were added.
    const std::vector<std::unique_ptr<FWorldPartitionActorDesc>>& GetActorDescs() const { return ActorDescs; }
    // Takes the descriptor. Null (and nothing taken) when its guid or actor name is already known to the
    // world partition, with a message.
    FWorldPartitionActorDesc* AddActorDesc(std::unique_ptr<FWorldPartitionActorDesc> Desc,
                                           std::string* OutError = nullptr);

  private:
    std::vector<std::unique_ptr<FWorldPartitionActorDesc>> ActorDescs;
};
