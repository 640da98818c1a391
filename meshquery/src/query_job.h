// The record every thread of one call works from.
#pragma once

#include "mesh.h"

#include <atomic>
#include <cstdint>

namespace meshquery
{

// Refers to (does not copy) the caller's arrays and the call's next-query counter, all of which
// outlive every worker because the call joins its workers before returning.
struct QueryJob
{
    std::atomic<int64_t>* nextQuery;
    int64_t pointCount;
    // Queries taken by one claim on nextQuery (queryBlockSize, at least 1).
    int64_t claimBlock;
    int mode;
    Mesh mesh;
    const double* points;
    const double* auxVectors;
    const double* maxDistances;
    double* outDistances;
    int64_t* outIndices;
};

// Claims blocks of claimBlock consecutive queries (one atomic fetch-and-add each) and answers
// them until none is left. May throw std::bad_alloc when a traversal stack or hit list cannot grow.
void answerQueries(const QueryJob& job);

} // namespace meshquery
