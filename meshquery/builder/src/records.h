#pragma once

#include "buffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace meshquery::build
{

// One triangle's box as the split search sees it: in single precision, in the unit cube around the
// mesh, with the maximum corner negated so that one running minimum grows both corners. The search
// only compares areas, so single precision is plenty and halves the memory every level moves.
struct Record
{
    float lo[3];
    float negHi[3];
    int32_t id;
};
static_assert(sizeof(Record) == 28, "records move as 28-byte items");

// The exact box of each triangle: 6 doubles a triangle, min x, y, z then max x, y, z.
Buffer<double> triangleBoxes(const double* triangles, int64_t count, int threads);

// The unit cube around the mesh: a record's box is the triangle's box less `origin`, times `scale`
// (one over the largest extent of the mesh box, or 1 when that extent is 0).
struct UnitFrame
{
    double origin[3];
    double scale;
};
UnitFrame unitFrame(const Buffer<double>& boxes);

// The record of triangle `id` with exact box `box` (6 doubles), rounded to single precision.
inline Record unitRecord(const double* box, int32_t id, const UnitFrame& frame)
{
    Record r;
    for (int a = 0; a < 3; ++a)
    {
        r.lo[a] = static_cast<float>((box[a] - frame.origin[a]) * frame.scale);
        r.negHi[a] = static_cast<float>((frame.origin[a] - box[3 + a]) * frame.scale);
    }
    r.id = id;
    return r;
}

// Working memory of one centroid sort (a radix sort of 64-bit keys, 11 bits a pass), reusable from one
// sort to the next.
struct SortSpace
{
    static constexpr int kDigitBits = 11;
    static constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;
    static constexpr size_t kBuckets = size_t{1} << kDigitBits;

    explicit SortSpace(size_t count);
    Buffer<uint64_t> keys[2];
    Buffer<int32_t> ids[2];
    std::vector<std::array<uint32_t, kBuckets>> histograms;
};

// Sorts the triangle numbers by the centres of their boxes (min + max) along `axis`, ties by number.
// Returns the sorted numbers, which live in `space` until its next sort.
const int32_t* centroidOrder(const Buffer<double>& boxes, int axis, SortSpace& space);

} // namespace meshquery::build
