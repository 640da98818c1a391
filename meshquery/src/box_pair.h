// The box tests of one query against both children of an inner node at once, one child per
// SSE2 lane (lane 0 the left child, lane 1 the right one).
//
// Every lane performs exactly the scalar test's operations on the same operands (see lanes.h), so
// a lane's value is bit for bit the value of pointBoxDistance2, segmentBoxDistance2 or
// rayBoxEntry. Without SSE2 the scalar tests run one box after the other.
#pragma once

#include "lanes.h"

#include <cstdint>

namespace meshquery
{

// The rows of the two children's boxes in the caller's node arrays.
struct BoxPairRows
{
    const double* loLeft;
    const double* hiLeft;
    const double* loRight;
    const double* hiRight;
};

// A ray prepared for the box tests: which slabs it runs parallel to (direction components below
// 1e-15 in magnitude), decided once per ray instead of once per box.
struct RaySlabs
{
    Vec3 o;
    Vec3 d;
    bool parallel[3];
    bool anyCrossing; // some axis is not parallel, so the entry is checked against the exit

    static RaySlabs make(Vec3 origin, Vec3 direction)
    {
        const bool px = std::fabs(direction.x) < 1e-15;
        const bool py = std::fabs(direction.y) < 1e-15;
        const bool pz = std::fabs(direction.z) < 1e-15;
        return {origin, direction, {px, py, pz}, !(px && py && pz)};
    }
};

#if MESHQUERY_LANES

namespace detail
{
inline __m128d axisOf(const double* leftRow, const double* rightRow, int axis)
{
    return lanes::pack(leftRow[axis], rightRow[axis]);
}
} // namespace detail

// Squared distance between the interval box [sLo, sHi] and each child's box: sLo = sHi = p gives
// pointBoxDistance2, the segment's own bounding box gives segmentBoxDistance2. An inverted box
// gives +infinity.
inline LanePair intervalBoxPairDistance2(Vec3 sLo, Vec3 sHi, const BoxPairRows& rows)
{
    using namespace lanes;
    using detail::axisOf;
    const double sLoAxes[3] = {sLo.x, sLo.y, sLo.z};
    const double sHiAxes[3] = {sHi.x, sHi.y, sHi.z};
    __m128d sum = _mm_setzero_pd();
    __m128d inverted = _mm_setzero_pd();
    for (int a = 0; a < 3; ++a)
    {
        const __m128d lo = axisOf(rows.loLeft, rows.loRight, a);
        const __m128d hi = axisOf(rows.hiLeft, rows.hiRight, a);
        inverted = _mm_or_pd(inverted, _mm_cmpgt_pd(lo, hi));
        // g = max(sLo - hi, lo - sHi), then 0 if g < 0 (a NaN stays).
        __m128d g = stdMax(_mm_sub_pd(_mm_set1_pd(sLoAxes[a]), hi), _mm_sub_pd(lo, _mm_set1_pd(sHiAxes[a])));
        g = _mm_andnot_pd(_mm_cmplt_pd(g, _mm_setzero_pd()), g);
        sum = _mm_add_pd(sum, _mm_mul_pd(g, g));
    }
    return unpack(select(inverted, _mm_set1_pd(kInfinity), sum));
}

// The slab test's entry parameters for both children, each computed with the same correctly
// rounded divisions as rayBoxEntry: the twelve quotients in six two-lane divisions.
inline LanePair rayBoxPairEntry(const RaySlabs& ray, const BoxPairRows& rows, double farLimit)
{
    using namespace lanes;
    using detail::axisOf;
    const double o[3] = {ray.o.x, ray.o.y, ray.o.z};
    const double d[3] = {ray.d.x, ray.d.y, ray.d.z};
    __m128d tNear = _mm_setzero_pd();
    __m128d tFar = _mm_set1_pd(farLimit);
    __m128d miss = _mm_setzero_pd();
    for (int a = 0; a < 3; ++a)
    {
        const __m128d lo = axisOf(rows.loLeft, rows.loRight, a);
        const __m128d hi = axisOf(rows.hiLeft, rows.hiRight, a);
        const __m128d origin = _mm_set1_pd(o[a]);
        miss = _mm_or_pd(miss, _mm_cmpgt_pd(lo, hi));
        if (ray.parallel[a])
        {
            miss = _mm_or_pd(miss, _mm_or_pd(_mm_cmplt_pd(origin, lo), _mm_cmpgt_pd(origin, hi)));
            continue;
        }
        const __m128d direction = _mm_set1_pd(d[a]);
        const __m128d t1 = _mm_div_pd(_mm_sub_pd(lo, origin), direction);
        const __m128d t2 = _mm_div_pd(_mm_sub_pd(hi, origin), direction);
        tNear = stdMax(tNear, stdMin(t1, t2));
        tFar = stdMin(tFar, stdMax(t1, t2));
    }
    // tNear only grows and tFar only shrinks, so one check after the last axis finds exactly the
    // misses that a check after every crossing axis finds.
    if (ray.anyCrossing)
        miss = _mm_or_pd(miss, _mm_cmpgt_pd(tNear, tFar));
    return unpack(select(miss, _mm_set1_pd(kInfinity), tNear));
}

#else

inline LanePair intervalBoxPairDistance2(Vec3 sLo, Vec3 sHi, const BoxPairRows& rows)
{
    auto one = [&](const double* lo, const double* hi)
    {
        double sum = 0.0;
        const double sLoAxes[3] = {sLo.x, sLo.y, sLo.z};
        const double sHiAxes[3] = {sHi.x, sHi.y, sHi.z};
        for (int a = 0; a < 3; ++a)
        {
            if (lo[a] > hi[a])
                return kInfinity;
            sum += detail::slabGap2(sLoAxes[a], sHiAxes[a], lo[a], hi[a]);
        }
        return sum;
    };
    return {one(rows.loLeft, rows.hiLeft), one(rows.loRight, rows.hiRight)};
}

inline LanePair rayBoxPairEntry(const RaySlabs& ray, const BoxPairRows& rows, double farLimit)
{
    return {rayBoxEntry(ray.o, ray.d, load3(rows.loLeft), load3(rows.hiLeft), farLimit),
            rayBoxEntry(ray.o, ray.d, load3(rows.loRight), load3(rows.hiRight), farLimit)};
}

#endif

} // namespace meshquery
