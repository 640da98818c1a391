#include "core/ParallelFor.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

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
    // The calling thread joins oneTBB's workers in the loop and leaves only when every batch is done.
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, Num, static_cast<size_t>(Grain)),
                      [&Body](const tbb::blocked_range<int32_t>& Range)
                      { Body(Range.begin(), Range.end()); });
}
