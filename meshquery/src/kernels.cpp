// The per-thread query loop: claims blocks of queries and drives their kernels.
#include "kernels.h"
#include "query_job.h"

#include <algorithm>

namespace meshquery
{
namespace
{

// Queries one thread keeps in flight: enough to overlap the memory loads of many walks. Measured
// on million-triangle meshes, 16 is up to 15 % faster than 8 and 24 to 48 gain nothing more; only
// the tops of the walks' stacks are touched, so they stay in the first-level cache.
constexpr int kQueriesInFlight = 16;

// One thread's share of the queries: takes job.claimBlock consecutive queries with one atomic
// add on the shared counter and hands them out one by one. After a claim that starts at or past
// the end it claims no more, so each thread adds at most one block past the end.
class QueryClaims
{
  public:
    explicit QueryClaims(const QueryJob& job)
        : counter_(job.nextQuery), block_(job.claimBlock), count_(job.pointCount)
    {
    }

    // The next query to answer, or -1 when none is left.
    int64_t next()
    {
        if (next_ == end_)
        {
            if (exhausted_)
                return -1;
            const int64_t first = counter_->fetch_add(block_, std::memory_order_relaxed);
            if (first >= count_)
            {
                exhausted_ = true;
                return -1;
            }
            next_ = first;
            end_ = std::min(first + block_, count_);
        }
        return next_++;
    }

  private:
    // Copies, not the job's fields: output writes through int64_t pointers could alias those.
    std::atomic<int64_t>* counter_;
    int64_t block_;
    int64_t count_;
    int64_t next_ = 0;
    int64_t end_ = 0;
    bool exhausted_ = false;
};

// Runs kernels of one kind for claimed queries, advancing each in turn by one stage; a finished
// query's outputs are written and a new query is claimed in its place until none is left.
template <class Kernel, class StartQuery> void driveKernels(const QueryJob& job, StartQuery startQuery)
{
    Kernel kernels[kQueriesInFlight];
    int64_t queryOf[kQueriesInFlight];
    int active[kQueriesInFlight];
    int activeCount = 0;
    QueryClaims claims(job);
    for (int k = 0; k < kQueriesInFlight; ++k)
    {
        const int64_t i = claims.next();
        if (i < 0)
            break;
        startQuery(kernels[k], i);
        queryOf[k] = i;
        active[activeCount++] = k;
    }

    while (activeCount > 0)
    {
        for (int a = 0; a < activeCount;)
        {
            const int k = active[a];
            Kernel& kernel = kernels[k];
            if (!kernel.advance(job.mesh))
            {
                ++a;
                continue;
            }
            job.outDistances[queryOf[k]] = kernel.value();
            job.outIndices[queryOf[k]] = kernel.slot();
            const int64_t i = claims.next();
            if (i >= 0)
            {
                startQuery(kernel, i);
                queryOf[k] = i;
                ++a;
            }
            else
            {
                active[a] = active[--activeCount];
            }
        }
    }
}

void answerUnknownMode(const QueryJob& job)
{
    QueryClaims claims(job);
    for (int64_t i = claims.next(); i >= 0; i = claims.next())
    {
        job.outDistances[i] = kInfinity;
        job.outIndices[i] = -1;
    }
}

} // namespace

void answerQueries(const QueryJob& job)
{
    const Mesh& mesh = job.mesh;
    auto point = [&](int64_t i) { return load3(job.points + 3 * i); };
    auto aux = [&](int64_t i) { return load3(job.auxVectors + 3 * i); };
    switch (job.mode)
    {
    case 0:
        driveKernels<ClosestPointKernel>(job,
                                         [&](ClosestPointKernel& k, int64_t i) { k.start(mesh, point(i)); });
        break;
    case 1:
        driveKernels<RayHitKernel>(job, [&](RayHitKernel& k, int64_t i)
                                   { k.start(mesh, point(i), aux(i), job.maxDistances[i]); });
        break;
    case 2:
        driveKernels<SegmentDistanceKernel>(job, [&](SegmentDistanceKernel& k, int64_t i)
                                            { k.start(mesh, point(i), aux(i)); });
        break;
    case 3:
        driveKernels<InsideKernel>(job, [&](InsideKernel& k, int64_t i) { k.start(mesh, point(i)); });
        break;
    default:
        answerUnknownMode(job);
        break;
    }
}

} // namespace meshquery
