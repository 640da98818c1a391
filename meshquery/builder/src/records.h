#pragma once

#include "buffer.h"

#include <cstdint>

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

// Each triangle's record, in triangle order: its box less the mesh's minimum corner, scaled by one
// over the largest extent of the mesh box (by 1 when that extent is 0), rounded to single precision.
Buffer<Record> unitRecords(const Buffer<double>& boxes, int threads);

// The triangle numbers in the order of their box centres (min + max) along axis, ties by number.
Buffer<int32_t> centroidOrder(const Buffer<double>& boxes, int axis);

} // namespace meshquery::build
