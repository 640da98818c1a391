#pragma once

#include <algorithm>

namespace meshquery
{

// Number of threads for a call, the calling thread included: one below 32 queries (starting a
// thread costs more than a few queries), otherwise max_threads bounded by the number of
// queries and raised to at least one.
inline int queryThreadCount(int pointCount, int maxThreads)
{
    if (pointCount < 32)
        return 1;
    return std::max(1, std::min(maxThreads, pointCount));
}

} // namespace meshquery
