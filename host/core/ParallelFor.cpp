#include "core/ParallelFor.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>

void ParallelForBatches(const char* DebugName, int32_t Num, int32_t MinBatchSize,
                        const std::function<void(int32_t Begin, int32_t End)>& Body, EParallelForFlags Flags)
{
    (void)DebugName; // names the work for profilers; the host has none
    if (Num <= 0 || !Body)
    {
        return;
    }
    const int32_t Grain = std::max<int32_t>(1, MinBatchSize);
    if (Flags == EParallelForFlags::ForceSingleThread || Num <= Grain)
    {
        Body(0, Num);
        return;
    }
    // Whole batches of Grain indices are what oneTBB splits among its workers, so no batch is shorter than
    // asked (but the last). The calling thread joins the loop and leaves only when every batch is done.
    // Isolated, a thread waiting in the loop runs only the loop's batches, never an AnyThread task from the
    // same pool that could wait for this very thread (the game thread pumping its queue).
    const int32_t NumBatches = (Num - 1) / Grain + 1;
    tbb::this_task_arena::isolate(
        [&]
        {
            tbb::parallel_for(tbb::blocked_range<int32_t>(0, NumBatches, 1),
                              [&Body, Grain, Num](const tbb::blocked_range<int32_t>& Range)
                              {
                                  const int32_t Begin = Range.begin() * Grain;
                                  const int32_t End = static_cast<int32_t>(
                                      std::min<int64_t>(Num, static_cast<int64_t>(Range.end()) * Grain));
                                  Body(Begin, End);
                              });
        });
}
