#pragma once

// The ray scene of each world, kept between renders and traces and rebuilt only when the world's render-state
// revision (world/RenderState.h) moved on. Acquire from any thread while the world does not change (building
// reads the world's objects; one build at a time); the scene it hands out may be queried from any thread, and
// stays alive while anyone holds it.

#include "render/RayScene.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class UWorld;

class FRenderSceneCache
{
  public:
    static FRenderSceneCache& Get();

    // The scene of World as it is now: the kept one when nothing changed, else a new one. Null with a message
    // when no scene can be built (no world, no Embree).
    std::shared_ptr<const FRayScene> Acquire(const UWorld* World, std::string& OutError);
    // How many scenes were built, for all worlds together.
    uint64_t GetBuildCount() const { return BuildCount; }
    // Components the last build of each world left out, with the reason ("path: why").
    const std::vector<std::string>& GetLastSkipped() const { return LastSkipped; }
    // Forgets every kept scene (holders keep theirs).
    void Reset();

  private:
    std::shared_ptr<const FRayScene> AcquireLocked(const UWorld* World, std::string& OutError);
    struct FEntry;
    std::mutex Mutex;
    std::vector<FEntry> Entries;
    std::atomic<uint64_t> BuildCount{0};
    std::vector<std::string> LastSkipped;
    FRenderSceneCache();
    ~FRenderSceneCache();
};
