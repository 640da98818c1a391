#include "world/ParallelRange.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

void ParallelRange(size_t Count, size_t MinChunk, const std::function<void(size_t Begin, size_t End)>& Body)
{
    if (Count == 0)
    {
        return;
    }
    if (Count <= MinChunk)
    {
        Body(0, Count);
        return;
    }
    // oneTBB's workers, the same ones the renderer traces on, so the two never compete for the cores.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, Count, std::max<size_t>(1, MinChunk)),
                      [&](const tbb::blocked_range<size_t>& Range) { Body(Range.begin(), Range.end()); });
}
