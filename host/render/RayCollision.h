#pragma once

// The collision traces of every world, answered from the world's ray scene (RenderSceneCache.h): the same
// triangles the renderer draws, rebuilt when the world changed. The render room registers it with the world
// (world/CollisionQuery.h) when it loads.
//
// A primitive's object type is ECC_WorldStatic for static meshes, instanced meshes and landscapes and
// ECC_WorldDynamic for skinned meshes; every primitive blocks every trace channel, so a trace is blocked by
// the object types its response parameters block. Traces hit triangles from either side.

#include "world/CollisionQuery.h"

class FRayCollisionQueries : public ICollisionQueryHandler
{
  public:
    static FRayCollisionQueries& Get();

    // Each thread keeps the scene it traced last and takes it again without a lock while the world's revision
    // stays the same; a changed world is rebuilt once, by whichever trace comes first.
    bool LineTraceSingle(const UWorld& World, FHitResult& OutHit, const FVector& Start, const FVector& End,
                         ECollisionChannel Channel, const FCollisionQueryParams& Params,
                         const FCollisionResponseParams& ResponseParams) override;
};
