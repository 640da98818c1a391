// The per-thread query loop: claims queries one at a time and drives their kernels.
#include "kernels.h"
#include "query_job.h"

namespace meshquery
{
namespace
{

// Queries one thread keeps in flight. Enough to overlap the memory loads of a few walks, few
// enough that their stacks stay in the first-level cache.
constexpr int kQueriesInFlight = 8;

int64_t claimQuery(const QueryJob& job)
{
    return job.nextQuery->fetch_add(1, std::memory_order_relaxed);
}

// Runs kernels of one kind for claimed queries, advancing each in turn by one stage; a finished
// query's outputs are written and a new query is claimed in its place until none is left.
template <class Kernel, class StartQuery> void driveKernels(const QueryJob& job, StartQuery startQuery)
{
    Kernel kernels[kQueriesInFlight];
    int64_t queryOf[kQueriesInFlight];
    int active[kQueriesInFlight];
    int activeCount = 0;
    for (int k = 0; k < kQueriesInFlight; ++k)
    {
        const int64_t i = claimQuery(job);
        if (i >= job.pointCount)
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
            const int64_t i = claimQuery(job);
            if (i < job.pointCount)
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
    for (int64_t i = claimQuery(job); i < job.pointCount; i = claimQuery(job))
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
