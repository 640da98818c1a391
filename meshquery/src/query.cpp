// The C entry points: empty-mesh defaults, the thread-count rule, starting and joining the
// workers. No exception leaves this unit: a thread that cannot be started or memory that cannot
// be had turns into the result -1.
#include "meshquery/meshquery.h"

#include "claim_block.h"
#include "query_job.h"
#include "thread_count.h"

#include <atomic>
#include <thread>
#include <vector>

namespace meshquery
{
namespace
{

// Runs the query loop on one thread. Each extra thread gets its own copy of the job. On failure
// it raises the call's failure flag and moves the counter past the end, so that the other threads
// stop after the queries they hold (the rest of their claimed block included).
void runWorker(QueryJob job, std::atomic<bool>* failed) noexcept
{
    try
    {
        answerQueries(job);
    }
    catch (...)
    {
        failed->store(true, std::memory_order_relaxed);
        job.nextQuery->store(job.pointCount, std::memory_order_relaxed);
    }
}

// The next-query counter on a cache line of its own: every claim writes it, and nothing else that
// the threads read or write should share its line.
struct alignas(64) CounterLine
{
    std::atomic<int64_t> counter{0};
};
static_assert(sizeof(CounterLine) == 64);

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
                            const int32_t* nodes, const int32_t* triangle_ids, int mesh_size,
                            const double* points, const double* aux_vectors, const double* max_distances,
                            int point_count, double epsilon, int max_threads, double* out_distances,
                            int64_t* out_indices)
{
    using namespace meshquery;

    if (mesh_size <= 0)
    {
        writeEmptyMeshDefaults(mode, point_count, out_distances, out_indices);
        return 0;
    }

    const int threadCount = queryThreadCount(point_count, max_threads);
    CounterLine next;
    std::atomic<bool> failed{false};
    const QueryJob job{&next.counter,
                       point_count,
                       queryBlockSize(point_count, threadCount),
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
            workers.emplace_back(runWorker, job, &failed);
    }
    catch (...)
    {
        // Threads already running stop after the queries they hold and are joined below.
        failed.store(true, std::memory_order_relaxed);
        next.counter.store(point_count, std::memory_order_relaxed);
    }

    if (!failed.load(std::memory_order_relaxed))
        runWorker(job, &failed);

    // join() of a running, joinable thread from another thread does not fail.
    for (std::thread& worker : workers)
        worker.join();

    return failed.load(std::memory_order_relaxed) ? -1 : threadCount;
}
