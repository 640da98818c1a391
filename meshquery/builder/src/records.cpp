#include "records.h"

#include "parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

namespace meshquery::build
{

namespace
{

// Work split into this many runs per thread evens out threads that get less of a core.
constexpr int64_t kRunsPerThread = 4;

} // namespace

Buffer<double> triangleBoxes(const double* triangles, int64_t count, int threads)
{
    Buffer<double> boxes(6 * static_cast<size_t>(count));
    const int64_t parts = threads * kRunsPerThread;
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

Buffer<Record> unitRecords(const Buffer<double>& boxes, int threads)
{
    const int64_t count = static_cast<int64_t>(boxes.size() / 6);
    double origin[3];
    double top[3];
    for (int a = 0; a < 3; ++a)
    {
        origin[a] = std::numeric_limits<double>::infinity();
        top[a] = -std::numeric_limits<double>::infinity();
    }
    for (int64_t t = 0; t < count; ++t)
        for (int a = 0; a < 3; ++a)
        {
            origin[a] = std::min(origin[a], boxes[6 * t + a]);
            top[a] = std::max(top[a], boxes[6 * t + 3 + a]);
        }
    double extent = 0.0;
    for (int a = 0; a < 3; ++a)
        extent = std::max(extent, top[a] - origin[a]);
    const double scale = extent > 0.0 ? 1.0 / extent : 1.0;

    Buffer<Record> records(count);
    const int64_t parts = threads * kRunsPerThread;
    parallelFor(threads, parts,
                [&](int64_t p)
                {
                    for (int64_t t = partBegin(count, parts, p); t < partBegin(count, parts, p + 1); ++t)
                    {
                        Record& r = records[t];
                        for (int a = 0; a < 3; ++a)
                        {
                            r.lo[a] = static_cast<float>((boxes[6 * t + a] - origin[a]) * scale);
                            r.negHi[a] = static_cast<float>((origin[a] - boxes[6 * t + 3 + a]) * scale);
                        }
                        r.id = static_cast<int32_t>(t);
                    }
                });
    return records;
}

namespace
{

// A key whose unsigned order is the numeric order of finite doubles; -0 and +0 map alike.
uint64_t orderedKey(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value + 0.0);
    return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

struct Keyed
{
    uint64_t key;
    int32_t id;
};

} // namespace

Buffer<int32_t> centroidOrder(const Buffer<double>& boxes, int axis)
{
    // Least-significant-digit radix sort: stable, so equal centres keep the triangle order.
    constexpr int kDigitBits = 11;
    constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;
    constexpr size_t kBuckets = size_t{1} << kDigitBits;
    const size_t count = boxes.size() / 6;
    Buffer<Keyed> items(count);
    Buffer<Keyed> scratch(count);
    std::vector<std::array<uint32_t, kBuckets>> histograms(kPasses);
    for (auto& h : histograms)
        h.fill(0);
    for (size_t t = 0; t < count; ++t)
    {
        const uint64_t key = orderedKey(boxes[6 * t + axis] + boxes[6 * t + 3 + axis]);
        items[t] = {key, static_cast<int32_t>(t)};
        for (int p = 0; p < kPasses; ++p)
            ++histograms[p][(key >> (p * kDigitBits)) & (kBuckets - 1)];
    }
    Keyed* from = items.data();
    Keyed* to = scratch.data();
    for (int p = 0; p < kPasses; ++p)
    {
        auto& h = histograms[p];
        // A digit every key shares leaves the order as it is.
        if (std::any_of(h.begin(), h.end(), [count](uint32_t n) { return n == count; }))
            continue;
        uint32_t sum = 0;
        for (auto& n : h)
        {
            const uint32_t here = n;
            n = sum;
            sum += here;
        }
        for (size_t i = 0; i < count; ++i)
            to[h[(from[i].key >> (p * kDigitBits)) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    Buffer<int32_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = from[i].id;
    return order;
}

} // namespace meshquery::build
