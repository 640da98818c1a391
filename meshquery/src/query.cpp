// The C entry points: thread-count rule, the shared query job, the worker loop and the
// start/join sequence. No exception leaves this unit: a thread that cannot be started or
// memory that cannot be had turns into the result -1.
#include "meshquery/meshquery.h"

#include "kernels.h"
#include "thread_count.h"

#include <atomic>
#include <thread>
#include <vector>

namespace meshquery
{
namespace
{

// What every thread of one call shares. It refers to the caller's arrays and to the counter
// and failure flag in the caller's frame, which outlive every worker because the call joins
// all of them before returning. Each extra thread works on its own copy.
struct QueryJob
{
    std::atomic<int64_t>* nextQuery;
    std::atomic<bool>* failed;
    int64_t pointCount;
    int mode;
    Mesh mesh;
    const double* points;
    const double* auxVectors;
    const double* maxDistances;
    double* outDistances;
    int64_t* outIndices;
};

double answerQuery(const QueryJob& job, int64_t i, int64_t& slot)
{
    const Vec3 p = load3(job.points + 3 * i);
    switch (job.mode)
    {
    case 0:
        return closestPointQuery(job.mesh, p, slot);
    case 1:
        return rayHitQuery(job.mesh, p, load3(job.auxVectors + 3 * i), job.maxDistances[i], slot);
    case 2:
        return segmentDistanceQuery(job.mesh, p, load3(job.auxVectors + 3 * i), slot);
    case 3:
        return insideQuery(job.mesh, p, slot);
    default:
        return kInfinity;
    }
}

// Claims queries one at a time until none is left. On failure it raises the shared flag and
// moves the counter past the end so that the other threads stop after their current query.
void runWorker(QueryJob job) noexcept
{
    try
    {
        for (int64_t i = job.nextQuery->fetch_add(1, std::memory_order_relaxed); i < job.pointCount;
             i = job.nextQuery->fetch_add(1, std::memory_order_relaxed))
        {
            int64_t slot = -1;
            const double value = answerQuery(job, i, slot);
            job.outDistances[i] = value;
            job.outIndices[i] = slot;
        }
    }
    catch (...)
    {
        job.failed->store(true, std::memory_order_relaxed);
        job.nextQuery->store(job.pointCount, std::memory_order_relaxed);
    }
}

void writeEmptyMeshDefaults(int mode, int pointCount, double* outDistances, int64_t* outIndices)
{
    const double value = mode == 3 ? 0.0 : kInfinity;
    for (int i = 0; i < pointCount; ++i)
    {
        outDistances[i] = value;
        outIndices[i] = -1;
    }
}

} // namespace
} // namespace meshquery

extern "C" int mi_cpu_abi(void)
{
    return 1;
}

extern "C" int mi_cpu_query(int mode, const double* triangles, const double* node_min, const double* node_max,
                            const int32_t* nodes, const int32_t* triangle_ids, int mesh_size, const double* points,
                            const double* aux_vectors, const double* max_distances, int point_count,
                            double epsilon, int max_threads, double* out_distances, int64_t* out_indices)
{
    using namespace meshquery;

    if (mesh_size <= 0)
    {
        writeEmptyMeshDefaults(mode, point_count, out_distances, out_indices);
        return 0;
    }

    const int threadCount = queryThreadCount(point_count, max_threads);
    std::atomic<int64_t> nextQuery{0};
    std::atomic<bool> failed{false};
    const QueryJob job{&nextQuery,
                       &failed,
                       point_count,
                       mode,
                       Mesh{triangles, node_min, node_max, nodes, triangle_ids, epsilon},
                       points,
                       aux_vectors,
                       max_distances,
                       out_distances,
                       out_indices};

    std::vector<std::thread> workers;
    try
    {
        workers.reserve(static_cast<std::size_t>(threadCount - 1));
        for (int k = 1; k < threadCount; ++k)
            workers.emplace_back(runWorker, job);
    }
    catch (...)
    {
        // Threads already running stop after their current query and are joined below.
        failed.store(true, std::memory_order_relaxed);
        nextQuery.store(point_count, std::memory_order_relaxed);
    }

    if (!failed.load(std::memory_order_relaxed))
        runWorker(job);

    for (std::thread& worker : workers)
        worker.join();

    return failed.load(std::memory_order_relaxed) ? -1 : threadCount;
}
