#include "tree_builder.h"

#include "parallel.h"
#include "records.h"
#include "split.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace meshquery::build
{

namespace
{

// Past this depth nodes are halved by count, which bounds the depth on inputs where the surface area
// split keeps peeling a few triangles off (for example many equal boxes).
constexpr int kSurfaceAreaDepthLimit = 48;
// Nodes of at most this many leaves' worth of triangles are halved by count: the cost search gains
// next to nothing there.
constexpr int64_t kMedianSplitFactor = 2;
// Subtrees of at least this many triangles may go to another thread.
constexpr int64_t kParallelGrain = 1 << 14;
// Nodes at least this large are split by all threads together while there are too few subtrees
// to give each thread its own.
constexpr int64_t kWideNode = 1 << 16;

// A node still to split: its records are [begin, begin + count) of each axis's order, held in
// buffer `side[axis]` (0 or 1) of that axis.
struct Task
{
    int32_t node;
    int32_t depth;
    int64_t begin;
    int64_t count;
    uint8_t side[3];
};

class Builder
{
  public:
    Builder(const Buffer<double>& boxes, int32_t leafSize, int threads)
        : count_(static_cast<int64_t>(boxes.size() / 6)), leafSize_(leafSize), threads_(threads),
          goesLeft_(count_)
    {
        const UnitFrame frame = unitFrame(boxes);
        for (int axis = 0; axis < 3; ++axis)
            buffers_[axis][0] = Buffer<Record>(count_);
        // The three orders are sorted on up to three threads, each with working memory of its own.
        const int sorters = std::min(threads_, 3);
        std::vector<SortSpace> spaces;
        spaces.reserve(sorters);
        for (int t = 0; t < sorters; ++t)
            spaces.emplace_back(static_cast<size_t>(count_));
        parallelFor(sorters, 3,
                    [&](int64_t axis)
                    {
                        const int32_t* order =
                            centroidOrder(boxes, static_cast<int>(axis), spaces[axis % sorters]);
                        Record* sorted = buffers_[axis][0].data();
                        for (int64_t i = 0; i < count_; ++i)
                            sorted[i] =
                                unitRecord(boxes.data() + 6 * static_cast<size_t>(order[i]), order[i], frame);
                    });
        spaces.clear(); // before the second buffers, which lowers the peak of memory
        for (int axis = 0; axis < 3; ++axis)
            buffers_[axis][1] = Buffer<Record>(count_);
        tree_.nodes = Buffer<BuildNode>(static_cast<size_t>(2 * count_ - 1));
        tree_.entries = Buffer<int32_t>(count_);
    }

    BuiltTree run()
    {
        std::vector<Task> pending{Task{0, 0, 0, count_, {0, 0, 0}}};
        nextNode_ = 1;
        if (threads_ > 1)
            splitWide(pending);
        // The largest subtrees are taken first.
        std::sort(pending.begin(), pending.end(),
                  [](const Task& a, const Task& b) { return a.count < b.count; });
        shared_ = std::move(pending);
        pending_ = static_cast<int64_t>(shared_.size());
        parallel_ = threads_ > 1;
        std::vector<std::thread> helpers;
        helpers.reserve(threads_);
        for (int t = 1; t < threads_; ++t)
        {
            try
            {
                helpers.emplace_back([this] { work(); });
            }
            catch (const std::system_error&)
            {
                break; // fewer threads build the same tree
            }
        }
        work();
        for (std::thread& helper : helpers)
            helper.join();
        if (failed_)
            throw std::bad_alloc();
        tree_.nodeCount = nextNode_.load();
        return std::move(tree_);
    }

  private:
    // Splits the largest nodes with every thread working on each, until each thread can have a
    // subtree of its own (or the nodes left are small).
    void splitWide(std::vector<Task>& pending)
    {
        for (;;)
        {
            const auto largest =
                std::max_element(pending.begin(), pending.end(),
                                 [](const Task& a, const Task& b) { return a.count < b.count; });
            if (largest->count <= leafSize_ || largest->count < kWideNode ||
                largest->count <= count_ / (2 * threads_))
                return;
            const Task task = *largest;
            pending.erase(largest);
            const Split split = chooseSplitWide(task);
            Task left, right;
            splitNode(task, split, left, right, true);
            pending.push_back(left);
            pending.push_back(right);
        }
    }

    // Takes subtrees from the shared stack until every one is built. A failure (out of memory) is
    // recorded and the remaining subtrees are still taken, so every thread ends.
    void work()
    {
        for (;;)
        {
            Task task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !shared_.empty() || pending_ == 0; });
                if (shared_.empty())
                    return;
                task = shared_.back();
                shared_.pop_back();
            }
            if (!failed_)
            {
                try
                {
                    subtree(task);
                }
                catch (const std::bad_alloc&)
                {
                    failed_ = true;
                }
            }
            {
                std::lock_guard lock(mutex_);
                if (--pending_ == 0)
                    ready_.notify_all();
            }
        }
    }

    // Builds the subtree of `root` depth first on this thread, handing large right subtrees to
    // the shared stack for an idle thread.
    void subtree(const Task& root)
    {
        std::vector<Task> local{root};
        while (!local.empty())
        {
            const Task task = local.back();
            local.pop_back();
            if (task.count <= leafSize_)
            {
                makeLeaf(task);
                continue;
            }
            Task left, right;
            splitNode(task, chooseSplit(task), left, right, false);
            if (parallel_ && right.count >= kParallelGrain)
            {
                std::lock_guard lock(mutex_);
                shared_.push_back(right);
                ++pending_;
                ready_.notify_one();
            }
            else
            {
                local.push_back(right);
            }
            local.push_back(left);
        }
    }

    const Record* records(const Task& task, int axis) const
    {
        return buffers_[axis][task.side[axis]].data() + task.begin;
    }

    bool usesSurfaceArea(const Task& task) const
    {
        return task.depth < kSurfaceAreaDepthLimit && task.count > kMedianSplitFactor * leafSize_;
    }

    Split chooseSplit(const Task& task) const
    {
        const Record* const axisRecords[3] = {records(task, 0), records(task, 1), records(task, 2)};
        if (usesSurfaceArea(task))
            return surfaceAreaSplit(axisRecords, task.count);
        return medianSplit(axisRecords, task.count);
    }

    // The same split as chooseSplit, the run boxes of all three axes shared among the threads.
    Split chooseSplitWide(const Task& task) const
    {
        if (!usesSurfaceArea(task))
            return chooseSplit(task);
        const int64_t runs = runCount(task.count);
        UnitBox runBox[3][kSplitCandidates];
        parallelFor(threads_, 3 * runs,
                    [&](int64_t i)
                    {
                        const int axis = static_cast<int>(i / runs);
                        const int64_t j = i % runs;
                        const Record* r = records(task, axis);
                        runBox[axis][j] =
                            boxOf(r + runStart(task.count, runs, j), r + runStart(task.count, runs, j + 1));
                    });
        const AxisCost cost[3] = {cheapestCutOfRuns(runBox[0], task.count),
                                  cheapestCutOfRuns(runBox[1], task.count),
                                  cheapestCutOfRuns(runBox[2], task.count)};
        return cheapestAxis(cost);
    }

    // Records the split of `task` and gives its two children. The left triangles move to the front
    // of the node's run in every axis's order, each side keeping its order. The split axis is already
    // in place; the other two are copied into their other buffer, which the children then read.
    void splitNode(const Task& task, const Split& split, Task& left, Task& right, bool wide)
    {
        const Record* chosen = records(task, split.axis);
        const int64_t parts = wide ? 4 * threads_ : 1;
        const auto mark = [&](int64_t p)
        {
            for (int64_t i = partBegin(task.count, parts, p); i < partBegin(task.count, parts, p + 1); ++i)
                goesLeft_[chosen[i].id] = i < split.leftCount;
        };
        int otherAxes[2];
        int others = 0;
        for (int axis = 0; axis < 3; ++axis)
            if (axis != split.axis)
                otherAxes[others++] = axis;
        const auto move = [&](int64_t k)
        {
            const int axis = otherAxes[k];
            const Record* from = records(task, axis);
            Record* toLeft = buffers_[axis][1 - task.side[axis]].data() + task.begin;
            Record* toRight = toLeft + split.leftCount;
            for (int64_t i = 0; i < task.count; ++i)
            {
                if (goesLeft_[from[i].id])
                    *toLeft++ = from[i];
                else
                    *toRight++ = from[i];
            }
        };
        if (wide)
        {
            parallelFor(threads_, parts, mark);
            parallelFor(threads_, 2, move);
        }
        else
        {
            mark(0);
            move(0);
            move(1);
        }

        const int32_t pair = nextNode_.fetch_add(2);
        tree_.nodes[task.node] = {pair, static_cast<int32_t>(task.begin), static_cast<int32_t>(task.count)};
        left = task;
        for (int axis : otherAxes)
            left.side[axis] = static_cast<uint8_t>(1 - task.side[axis]);
        left.node = pair;
        left.depth = task.depth + 1;
        left.count = split.leftCount;
        right = left;
        right.node = pair + 1;
        right.begin = task.begin + split.leftCount;
        right.count = task.count - split.leftCount;
    }

    void makeLeaf(const Task& task)
    {
        tree_.nodes[task.node] = {-1, static_cast<int32_t>(task.begin), static_cast<int32_t>(task.count)};
        const Record* ordered = records(task, 0);
        for (int64_t i = 0; i < task.count; ++i)
            tree_.entries[task.begin + i] = ordered[i].id;
    }

    const int64_t count_;
    const int64_t leafSize_;
    const int threads_;
    Buffer<Record> buffers_[3][2];
    Buffer<uint8_t> goesLeft_;
    BuiltTree tree_;
    std::atomic<int32_t> nextNode_{0};

    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Task> shared_;
    int64_t pending_ = 0;
    bool parallel_ = false;
    std::atomic<bool> failed_{false};
};

} // namespace

BuiltTree buildTree(const Buffer<double>& boxes, int32_t leafSize, int threads)
{
    Builder builder(boxes, leafSize, std::max(1, threads));
    return builder.run();
}

} // namespace meshquery::build
