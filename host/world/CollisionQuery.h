#pragma once

// The world's way to its collision, as the engine reaches its physics scene: traces are answered by the
// handler the render room registers (its ray scene holds the same triangles the renderer draws), so the world
// never includes that room. Without a handler every trace misses.

#include "core/Math/Vector.h"
#include "world/CollisionQueryParams.h"

struct FHitResult;
class UWorld;

class ICollisionQueryHandler
{
  public:
    virtual ~ICollisionQueryHandler() = default;
    // The first blocking hit between Start and End in World on Channel; true with OutHit filled when there is
    // one. Safe to call from many threads at once while the world does not change.
    virtual bool LineTraceSingle(const UWorld& World, FHitResult& OutHit, const FVector& Start,
                                 const FVector& End, ECollisionChannel Channel,
                                 const FCollisionQueryParams& Params,
                                 const FCollisionResponseParams& ResponseParams) = 0;
};

namespace FCollisionQueryRegistry
{
// The render room registers its handler when it loads and unregisters it when it unloads.
void Register(ICollisionQueryHandler* Handler);
void Unregister(ICollisionQueryHandler* Handler);
ICollisionQueryHandler* Get();
} // namespace FCollisionQueryRegistry
