// How many consecutive queries one claim on the shared counter takes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace meshquery
{

// The most queries one claim takes.
constexpr int64_t kMaxClaimBlock = 64;

// Claims each thread should make at least, on average, so that the last blocks still spread
// evenly over the threads.
constexpr int64_t kClaimsPerThread = 64;

// Queries per claim for a call answering queryCount queries on threadCount threads:
// queryCount / (threadCount * 64), kept within 1..64. Batches of fewer than 128 queries per
// thread claim one query at a time, so every thread still gets work. Each thread makes one claim
// past the end at most, so the counter never goes beyond queryCount + threadCount * block; the
// block shrinks (down to 1) to keep that sum within int64_t.
inline int64_t queryBlockSize(int64_t queryCount, int threadCount)
{
    if (queryCount <= 0)
        return 1;
    const int64_t threads = std::max(1, threadCount);
    const int64_t even = queryCount / (threads * kClaimsPerThread);
    const int64_t headroom = (std::numeric_limits<int64_t>::max() - queryCount) / threads;
    return std::max<int64_t>(1, std::min({even, kMaxClaimBlock, headroom}));
}

} // namespace meshquery
