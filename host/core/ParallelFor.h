#pragma once

// ParallelFor: runs a body once for every index of a range on the engine's worker threads (oneTBB's pool,
// the one AnyThread tasks, captures and traces share), the calling thread taking part, and returns when every
// body has finished. Bodies run concurrently: each must touch only what no other body writes.

#include <cstdint>
#include <functional>
#include <type_traits>

enum class EParallelForFlags : uint32_t
{
    None = 0,
    ForceSingleThread = 1, // every body on the calling thread, in index order
};

// Calls Body(Begin, End) on batches that together cover [0, Num) exactly once; each batch holds at least
// MinBatchSize indices (1 when less is given) unless fewer remain. Nothing runs when Num <= 0.
void ParallelForBatches(const char* DebugName, int32_t Num, int32_t MinBatchSize,
                        const std::function<void(int32_t Begin, int32_t End)>& Body,
                        EParallelForFlags Flags = EParallelForFlags::None);

// Calls Body(Index) for every Index in [0, Num), batches of at least MinBatchSize indices per worker.
template <class FBody>
void ParallelFor(const char* DebugName, int32_t Num, int32_t MinBatchSize, FBody&& Body,
                 EParallelForFlags Flags = EParallelForFlags::None)
{
    static_assert(std::is_invocable_v<FBody&, int32_t>, "the body takes the index");
    ParallelForBatches(
        DebugName, Num, MinBatchSize,
        [&Body](int32_t Begin, int32_t End)
        {
            for (int32_t Index = Begin; Index < End; ++Index)
            {
                Body(Index);
            }
        },
        Flags);
}

template <class FBody> void ParallelFor(int32_t Num, FBody&& Body, bool bForceSingleThread = false)
{
    ParallelFor("ParallelFor", Num, 1, static_cast<FBody&&>(Body),
                bForceSingleThread ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None);
}
