#include "render/RenderSceneCache.h"

#include "core/Log.h"
#include "object/WeakObjectPtr.h"
#include "world/PrimitiveGeometry.h"
#include "world/RenderState.h"
#include "world/World.h"

#include <algorithm>

#include <oneapi/tbb/task_arena.h>

DEFINE_LOG_CATEGORY_STATIC(LogRenderScene, Log, All);

struct FRenderSceneCache::FEntry
{
    TWeakObjectPtr<UWorld> World;
    std::shared_ptr<const FRayScene> Scene;
};

FRenderSceneCache::FRenderSceneCache() = default;
FRenderSceneCache::~FRenderSceneCache() = default;

FRenderSceneCache& FRenderSceneCache::Get()
{
    // Never destroyed, like the ray-tracing device its scenes belong to (RayScene.cpp).
    static FRenderSceneCache* Cache = new FRenderSceneCache();
    return *Cache;
}

void FRenderSceneCache::Reset()
{
    std::lock_guard Lock(Mutex);
    Entries.clear();
}

std::shared_ptr<const FRayScene> FRenderSceneCache::Acquire(const UWorld* World, std::string& OutError)
{
    if (!IsValid(World))
    {
        OutError = "no world to draw";
        return nullptr;
    }
    // The build runs oneTBB loops of its own (the gather, Embree's commit). Isolated, the thread that holds
    // the lock never picks up outside work meanwhile, such as a trace that would wait for this same lock.
    std::shared_ptr<const FRayScene> Scene;
    tbb::this_task_arena::isolate(
        [&]
        {
            std::lock_guard Lock(Mutex);
            Scene = AcquireLocked(World, OutError);
        });
    return Scene;
}

std::shared_ptr<const FRayScene> FRenderSceneCache::AcquireLocked(const UWorld* World, std::string& OutError)
{
    // Worlds that went away take their scenes with them.
    Entries.erase(std::remove_if(Entries.begin(), Entries.end(),
                                 [](const FEntry& Entry) { return !Entry.World.IsValid(); }),
                  Entries.end());
    auto Found = std::find_if(Entries.begin(), Entries.end(),
                              [&](const FEntry& Entry) { return Entry.World.Get() == World; });
    const uint64_t Revision = FWorldRenderState::GetRevision(World);
    if (Found != Entries.end() && Found->Scene && Found->Scene->GetRevision() == Revision)
    {
        return Found->Scene;
    }
    std::vector<std::string> Skipped;
    std::vector<FPrimitiveGeometry> Geometry = FPrimitiveGeometryGather::GatherWorld(*World, &Skipped);
    std::unique_ptr<FRayScene> Built = FRayScene::Build(std::move(Geometry), Revision, OutError);
    if (!Built)
    {
        return nullptr;
    }
    for (const std::string& Each : Skipped)
    {
        UE_LOG(LogRenderScene, Warning, "%s is not drawn: %s", World->GetName().c_str(), Each.c_str());
    }
    LastSkipped = std::move(Skipped);
    ++BuildCount;
    std::shared_ptr<const FRayScene> Scene(std::move(Built));
    if (Found != Entries.end())
    {
        Found->Scene = Scene;
    }
    else
    {
        Entries.push_back({TWeakObjectPtr<UWorld>(World), Scene});
    }
    return Scene;
}
