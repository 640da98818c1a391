/*
 * Prepares the input of the tree builder: exact triangle boxes, the frame that scales them to the
 * unit cube, and the triangle order along an axis. The boxes come first, and the other two steps
 * read them. Sorting works on integer keys made from the doubles and alternates between two pairs
 * of buffers in the caller's SortSpace.
 */
#include "records.h"

#include "parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace meshquery::build
{

Buffer<double> triangleBoxes(const double* triangles, int64_t count, int threads)
{
    Buffer<double> boxes(6 * static_cast<size_t>(count));
    // One part a thread, each writing only its own boxes, so no locking is needed. With 10
    // triangles and 4 parts the bounds are 0, 2, 5, 7, 10.
    const int64_t parts = threads;
    parallelFor(threads, parts,
                [&](int64_t p)
                {
                    for (int64_t t = partBegin(count, parts, p); t < partBegin(count, parts, p + 1); ++t)
                    {
                        const double* v = triangles + 9 * t;
                        double* box = boxes.data() + 6 * t;
                        for (int a = 0; a < 3; ++a)
                        {
                            box[a] = std::min(std::min(v[a], v[3 + a]), v[6 + a]);
                            box[3 + a] = std::max(std::max(v[a], v[3 + a]), v[6 + a]);
                        }
                    }
                });
    return boxes;
}

UnitFrame unitFrame(const Buffer<double>& boxes)
{
    const int64_t count = static_cast<int64_t>(boxes.size() / 6);
    UnitFrame frame;
    double top[3];
    for (int a = 0; a < 3; ++a)
    {
        // Starting from opposite infinities lets the first box set both corners.
        frame.origin[a] = std::numeric_limits<double>::infinity();
        top[a] = -std::numeric_limits<double>::infinity();
    }
    for (int64_t t = 0; t < count; ++t)
        for (int a = 0; a < 3; ++a)
        {
            frame.origin[a] = std::min(frame.origin[a], boxes[6 * t + a]);
            top[a] = std::max(top[a], boxes[6 * t + 3 + a]);
        }
    double extent = 0.0;
    for (int a = 0; a < 3; ++a)
        extent = std::max(extent, top[a] - frame.origin[a]);
    // One scale for all axes keeps the proportions: a 4 by 2 by 1 mesh gets 0.25 and becomes 1 by
    // 0.5 by 0.25. When all points coincide, 1 avoids a division by zero.
    frame.scale = extent > 0.0 ? 1.0 / extent : 1.0;
    return frame;
}

namespace
{

// A key whose unsigned order is the numeric order of finite doubles; -0 and +0 map alike.
uint64_t orderedKey(double value)
{
    // Adding +0.0 turns -0 into +0 and changes no other finite value.
    const uint64_t bits = std::bit_cast<uint64_t>(value + 0.0);
    // Negative doubles grow in magnitude with their bits, so flipping all bits reverses them and
    // clears the top bit. Setting the top bit of the others puts them above: -2, -1 and 1 give
    // keys starting 3FFF, 400F and BFF0.
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

} // namespace

SortSpace::SortSpace(size_t count)
    : keys{Buffer<uint64_t>(count), Buffer<uint64_t>(count)}, ids{Buffer<int32_t>(count),
                                                                  Buffer<int32_t>(count)},
      histograms(kPasses)
{
}

// `space` must have been made for at least this many triangles.
const int32_t* centroidOrder(const Buffer<double>& boxes, int axis, SortSpace& space)
{
    // Least-significant-digit radix sort: stable, so equal centres keep the triangle order.
    constexpr int kDigitBits = SortSpace::kDigitBits;
    constexpr int kPasses = SortSpace::kPasses;
    constexpr size_t kBuckets = SortSpace::kBuckets;
    const size_t count = boxes.size() / 6;
    auto& histograms = space.histograms;
    // The previous sort left slot positions here, so the counts must restart at zero.
    for (auto& h : histograms)
        h.fill(0);
    uint64_t* keys = space.keys[0].data();
    int32_t* ids = space.ids[0].data();
    for (size_t t = 0; t < count; ++t)
    {
        // The sum is twice the centre, which sorts the same without a division.
        const uint64_t key = orderedKey(boxes[6 * t + axis] + boxes[6 * t + 3 + axis]);
        keys[t] = key;
        ids[t] = static_cast<int32_t>(t);
        // Digit counts don't depend on the order of the keys, so one read serves all passes.
        for (int p = 0; p < kPasses; ++p)
            ++histograms[p][(key >> (p * kDigitBits)) & (kBuckets - 1)];
    }
    int from = 0;
    for (int p = 0; p < kPasses; ++p)
    {
        auto& h = histograms[p];
        // A digit every key shares leaves the order as it is.
        if (std::any_of(h.begin(), h.end(), [count](uint32_t n) { return n == count; }))
            continue;
        // Turns counts into each bucket's first slot: 3, 0, 2 becomes 0, 3, 3.
        uint32_t sum = 0;
        for (auto& n : h)
        {
            const uint32_t here = n;
            n = sum;
            sum += here;
        }
        const uint64_t* keysIn = space.keys[from].data();
        const int32_t* idsIn = space.ids[from].data();
        uint64_t* keysOut = space.keys[1 - from].data();
        int32_t* idsOut = space.ids[1 - from].data();
        for (size_t i = 0; i < count; ++i)
        {
            // Taking keys in their current order and advancing the slot after each is what keeps
            // the pass stable.
            const uint32_t slot = h[(keysIn[i] >> (p * kDigitBits)) & (kBuckets - 1)]++;
            keysOut[slot] = keysIn[i];
            idsOut[slot] = idsIn[i];
        }
        // Flips only after a pass that moved data, so `from` names the buffer with the latest
        // order even when passes are skipped.
        from = 1 - from;
    }
    return space.ids[from].data();
}

} // namespace meshquery::build
