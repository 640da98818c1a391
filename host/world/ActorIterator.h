#pragma once

// TActorIterator: walks the valid actors of type T in a world (a snapshot taken at construction, so spawning
// or destroying while iterating is safe).
//
//   for (TActorIterator<AStaticMeshActor> It(World); It; ++It) { It->GetStaticMeshComponent(); }

#include "world/Actor.h"
#include "world/World.h"

#include <cstddef>
#include <vector>

template <class T = AActor> class TActorIterator
{
  public:
    explicit TActorIterator(const UWorld* World)
    {
        if (World)
        {
            Actors = World->GetActorsOfClass<T>();
        }
    }

    explicit operator bool() const { return Index < Actors.size(); }
    T* operator*() const { return Actors[Index]; }
    T* operator->() const { return Actors[Index]; }
    TActorIterator& operator++()
    {
        ++Index;
        return *this;
    }

  private:
    std::vector<T*> Actors;
    size_t Index = 0;
};
