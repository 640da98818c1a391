// Shared plumbing of the peer benchmark: the mesh and workload records read from the
// driver's temp folder, a query loop that hands out blocks of queries to threads, and resident-memory
// sampling from /proc.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace mqbench
{

struct Mesh
{
    std::string name;
    std::vector<double> triangles; // 9 values per triangle: V0, V1, V2
    std::vector<double> node_min;  // 3 per node
    std::vector<double> node_max;  // 3 per node
    std::vector<int32_t> nodes;    // 4 per node: left, right, first, count
    std::vector<int32_t> triangle_ids;
    std::vector<double> vertices; // closed meshes only: shared vertices, 3 per vertex
    std::vector<int32_t> faces;   // closed meshes only: 3 vertex numbers per triangle

    int64_t triangle_count() const { return static_cast<int64_t>(triangles.size() / 9); }
    bool closed() const { return !faces.empty(); }
};

// One batch of queries. kind is "closest", "ray", "segment" or "inside"; mode is the
// libmeshquery mode that answers it.
struct Workload
{
    std::string name;
    std::string mesh;
    std::string kind;
    int mode = 0;
    int count = 0;
    double epsilon = 0.0;
    std::vector<double> points;        // 3 per query
    std::vector<double> aux;           // 3 per query: ray direction or segment end
    std::vector<double> max_distances; // 1 per query, rays only
};

struct Answers
{
    std::vector<double> distances;
    std::vector<int64_t> indices;

    void resize(int count)
    {
        distances.assign(static_cast<size_t>(count), 0.0);
        indices.assign(static_cast<size_t>(count), -1);
    }
};

// Build cost of one acceleration structure: wall time, and the resident-set growth at its
// peak and once the build has returned, in MiB.
struct BuildCost
{
    double seconds = 0.0;
    double peak_mb = 0.0;
    double retained_mb = 0.0;
};

struct MemorySample
{
    double rss_mb = 0.0;
    double hwm_mb = 0.0;
};

// CPU time of the whole process (all threads, user and system) so far, in seconds. Beside the
// wall time it shows whether a run got the cores it asked for.
double process_cpu_seconds();

// Resets the process's peak resident set to its current size (Linux clear_refs 5).
void reset_peak_memory();
MemorySample read_memory();

// Measures a build: call begin() right before, finish() right after.
class MemoryMeter
{
  public:
    void begin();
    BuildCost finish() const;

  private:
    std::chrono::steady_clock::time_point start_{};
    double base_rss_mb_ = 0.0;
};

// Runs fn(state, i) for i in [0, count) on `threads` threads (the calling one included), each
// thread with its own state from make_state() (a peer's per-thread context or scratch space, set
// up once rather than for every query). Threads claim blocks of consecutive queries from a shared
// counter: dynamic like libmeshquery's own hand-out, but without a contended atomic and shared
// output cache lines for every query, which would cost a peer whose queries take a fraction of a
// microsecond more than the queries themselves.
template <typename MakeState, typename Fn>
void run_queries_with(int count, int threads, const MakeState& make_state, const Fn& fn)
{
    constexpr int kBlock = 32;
    std::atomic<int> next{0};
    auto worker = [&]()
    {
        auto state = make_state();
        for (int first = next.fetch_add(kBlock); first < count; first = next.fetch_add(kBlock))
        {
            const int end = count - first < kBlock ? count : first + kBlock;
            for (int i = first; i < end; ++i)
            {
                fn(state, i);
            }
        }
    };
    std::vector<std::thread> extra;
    for (int t = 1; t < threads; ++t)
    {
        extra.emplace_back(worker);
    }
    worker();
    for (std::thread& t : extra)
    {
        t.join();
    }
}

// run_queries_with for queries that need no per-thread state: fn(i).
template <typename Fn> void run_queries(int count, int threads, const Fn& fn)
{
    run_queries_with(
        count, threads, [] { return 0; }, [&](int, int i) { fn(i); });
}

inline double seconds_between(std::chrono::steady_clock::time_point a,
                              std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Reads a raw little-endian array written by numpy's tofile(); false when the file is
// missing or its size is not a whole number of elements.
template <typename T> bool read_array(const std::string& path, std::vector<T>& out, std::string& error);
template <typename T>
bool write_array(const std::string& path, const std::vector<T>& data, std::string& error);

} // namespace mqbench
