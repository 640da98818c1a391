#pragma once

#include "records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace meshquery::build
{

// Split positions tried per node and axis: the cost's bins, each holding an equal share of triangles.
inline constexpr int64_t kSplitCandidates = 16;

// A node's split: the triangles first in centroid order along `axis` go left, `leftCount` of them.
struct Split
{
    int axis = 0;
    int64_t leftCount = 1;
};

// A box as records hold it (minimum corner, negated maximum corner); the empty box is all +inf.
struct UnitBox
{
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float negHi[3] = {INFINITY, INFINITY, INFINITY};

    void grow(const float* otherLo, const float* otherNegHi)
    {
        for (int a = 0; a < 3; ++a)
        {
            lo[a] = std::min(lo[a], otherLo[a]);
            negHi[a] = std::min(negHi[a], otherNegHi[a]);
        }
    }

    // Half the surface area, in single precision: dx dy + dy dz + dz dx.
    float halfArea() const
    {
        const float dx = -(negHi[0] + lo[0]);
        const float dy = -(negHi[1] + lo[1]);
        const float dz = -(negHi[2] + lo[2]);
        return dx * dy + dy * dz + dz * dx;
    }
};

// The box of records [begin, end).
inline UnitBox boxOf(const Record* begin, const Record* end)
{
    float lo0 = INFINITY, lo1 = INFINITY, lo2 = INFINITY;
    float hi0 = INFINITY, hi1 = INFINITY, hi2 = INFINITY;
    for (const Record* r = begin; r != end; ++r)
    {
        lo0 = std::min(lo0, r->lo[0]);
        lo1 = std::min(lo1, r->lo[1]);
        lo2 = std::min(lo2, r->lo[2]);
        hi0 = std::min(hi0, r->negHi[0]);
        hi1 = std::min(hi1, r->negHi[1]);
        hi2 = std::min(hi2, r->negHi[2]);
    }
    UnitBox box;
    box.lo[0] = lo0, box.lo[1] = lo1, box.lo[2] = lo2;
    box.negHi[0] = hi0, box.negHi[1] = hi1, box.negHi[2] = hi2;
    return box;
}

// The number of equal runs a node of `count` triangles is cut into along each axis, and where run j
// starts (as an offset into the node's records).
inline int64_t runCount(int64_t count)
{
    return std::min(count, kSplitCandidates);
}
inline int64_t runStart(int64_t count, int64_t runs, int64_t j)
{
    return j * count / runs;
}

// The lowest cost along one axis. The cut after run j costs
// area(runs 0..j) x left count + area(runs j+1..) x right count, in double precision. The first lowest
// cost wins; a NaN cost (only from non-finite boxes) makes the axis lose.
struct AxisCost
{
    double cost = INFINITY;
    int64_t leftCount = 1;
};

inline AxisCost cheapestCutOfRuns(const UnitBox* runBox, int64_t count)
{
    const int64_t runs = runCount(count);
    float rightArea[kSplitCandidates];
    UnitBox grown;
    for (int64_t j = runs - 1; j >= 1; --j)
    {
        grown.grow(runBox[j].lo, runBox[j].negHi);
        rightArea[j] = grown.halfArea();
    }
    AxisCost best;
    UnitBox left;
    for (int64_t j = 0; j + 1 < runs; ++j)
    {
        left.grow(runBox[j].lo, runBox[j].negHi);
        const int64_t leftCount = runStart(count, runs, j + 1);
        const double cost = static_cast<double>(left.halfArea()) * static_cast<double>(leftCount) +
                            static_cast<double>(rightArea[j + 1]) * static_cast<double>(count - leftCount);
        if (std::isnan(cost))
            return {std::numeric_limits<double>::quiet_NaN(), leftCount};
        if (cost < best.cost)
            best = {cost, leftCount};
    }
    return best;
}

// The lowest cost along one axis, where `records` holds a node's `count` records in centroid order
// along that axis.
inline AxisCost cheapestCut(const Record* records, int64_t count)
{
    const int64_t runs = runCount(count);
    UnitBox runBox[kSplitCandidates];
    for (int64_t j = 0; j < runs; ++j)
        runBox[j] = boxOf(records + runStart(count, runs, j), records + runStart(count, runs, j + 1));
    return cheapestCutOfRuns(runBox, count);
}

// The cheapest of the three axes' cuts; the first axis wins among equal costs.
inline Split cheapestAxis(const AxisCost cost[3])
{
    Split split;
    double bestCost = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
        if (cost[axis].cost < bestCost)
        {
            bestCost = cost[axis].cost;
            split = {axis, cost[axis].leftCount};
        }
    return split;
}

// The surface area split of a node, from its records in centroid order along each axis.
inline Split surfaceAreaSplit(const Record* const axisRecords[3], int64_t count)
{
    const AxisCost cost[3] = {cheapestCut(axisRecords[0], count), cheapestCut(axisRecords[1], count),
                              cheapestCut(axisRecords[2], count)};
    return cheapestAxis(cost);
}

// Halving by count along the axis where the centroids spread the most (the first such axis).
inline Split medianSplit(const Record* const axisRecords[3], int64_t count)
{
    Split split{0, count / 2};
    float widest = -INFINITY;
    for (int axis = 0; axis < 3; ++axis)
    {
        const Record& first = axisRecords[axis][0];
        const Record& last = axisRecords[axis][count - 1];
        float spread = last.lo[axis] - last.negHi[axis];
        spread = spread - first.lo[axis];
        spread = spread + first.negHi[axis];
        if (std::isnan(spread))
            return {axis, count / 2};
        if (spread > widest || axis == 0)
        {
            widest = spread;
            split.axis = axis;
        }
    }
    return split;
}

} // namespace meshquery::build
