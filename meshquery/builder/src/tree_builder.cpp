#include "tree_builder.h"

#include "records.h"
#include "split.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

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
    Builder(const std::vector<double>& boxes, int32_t leafSize)
        : count_(static_cast<int64_t>(boxes.size() / 6)), leafSize_(leafSize), goesLeft_(count_)
    {
        const std::vector<Record> records = unitRecords(boxes);
        for (int axis = 0; axis < 3; ++axis)
        {
            const std::vector<int32_t> order = centroidOrder(boxes, axis);
            buffers_[axis][0].resize(count_);
            buffers_[axis][1].resize(count_);
            for (int64_t i = 0; i < count_; ++i)
                buffers_[axis][0][i] = records[order[i]];
        }
        tree_.nodes.resize(static_cast<size_t>(2 * count_ - 1));
        tree_.entries.resize(count_);
        nextNode_ = 1;
    }

    BuiltTree run(int threads)
    {
        pending_ = 1;
        shared_.push_back(Task{0, 0, 0, count_, {0, 0, 0}});
        parallel_ = threads > 1;
        std::vector<std::thread> helpers;
        for (int t = 1; t < threads; ++t)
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
        tree_.nodes.resize(static_cast<size_t>(nextNode_.load()));
        return std::move(tree_);
    }

  private:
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
            const Split split = chooseSplit(task);
            Task left = task;
            partition(task, split, left.side);
            const int32_t pair = nextNode_.fetch_add(2);
            tree_.nodes[task.node] = {pair, static_cast<int32_t>(task.begin),
                                      static_cast<int32_t>(task.count)};
            left.node = pair;
            left.depth = task.depth + 1;
            left.count = split.leftCount;
            Task right = left;
            right.node = pair + 1;
            right.begin = task.begin + split.leftCount;
            right.count = task.count - split.leftCount;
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

    Split chooseSplit(const Task& task) const
    {
        const Record* const axisRecords[3] = {records(task, 0), records(task, 1), records(task, 2)};
        if (task.depth < kSurfaceAreaDepthLimit && task.count > kMedianSplitFactor * leafSize_)
            return surfaceAreaSplit(axisRecords, task.count);
        return medianSplit(axisRecords, task.count);
    }

    // Moves the left triangles to the front of the node's run in every axis's order, each side
    // keeping its order. The split axis is already in place; the other two are copied into their
    // other buffer, whose side the children then read (`childSide`).
    void partition(const Task& task, const Split& split, uint8_t childSide[3])
    {
        const Record* chosen = records(task, split.axis);
        for (int64_t i = 0; i < task.count; ++i)
            goesLeft_[chosen[i].id] = i < split.leftCount;
        for (int axis = 0; axis < 3; ++axis)
        {
            childSide[axis] = task.side[axis];
            if (axis == split.axis)
                continue;
            const Record* from = records(task, axis);
            const uint8_t to = static_cast<uint8_t>(1 - task.side[axis]);
            Record* left = buffers_[axis][to].data() + task.begin;
            Record* right = left + split.leftCount;
            for (int64_t i = 0; i < task.count; ++i)
            {
                if (goesLeft_[from[i].id])
                    *left++ = from[i];
                else
                    *right++ = from[i];
            }
            childSide[axis] = to;
        }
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
    std::vector<Record> buffers_[3][2];
    std::vector<uint8_t> goesLeft_;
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

BuiltTree buildTree(const std::vector<double>& boxes, int32_t leafSize, int maxThreads)
{
    Builder builder(boxes, leafSize);
    return builder.run(std::max(1, maxThreads));
}

} // namespace meshquery::build
