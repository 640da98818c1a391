#pragma once

// Work over a range of items split into contiguous chunks on oneTBB's worker threads (the calling thread
// joins in); ranges too small to pay for threads run on the calling thread. For per-pixel loops over images.

#include <cstddef>
#include <functional>

// Calls Body(Begin, End) on chunks that together cover [0, Count) exactly once, and returns when all are
// done. Chunks hold about MinChunk items or more.
void ParallelRange(size_t Count, size_t MinChunk, const std::function<void(size_t Begin, size_t End)>& Body);
