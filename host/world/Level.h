#pragma once

// ULevel: the actors of one level. Its outer is the world; the persistent level is named "PersistentLevel".
// The actor list is reflected, so spawning and destroying (which Modify the level first) are undone with it.

#include "object/ObjectMacros.h"

#include <vector>

class AActor;
class UWorld;

class ULevel : public UObject
{
    GENERATED_BODY()

  public:
    UWorld* GetWorld() const; // the outer world
    // The valid actors of the level, in the order they were added.
    std::vector<AActor*> GetActors() const;
    bool ContainsActor(const AActor* Actor) const;

    void PostEditUndo() override;

    std::vector<AActor*> Actors;
};
