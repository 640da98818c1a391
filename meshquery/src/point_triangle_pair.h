// The point-to-triangle squared distance for two (point, triangle) pairs at once, one per SSE2
// lane: the closest-point kernel measures one point against two triangles of a leaf, the
// segment kernel measures both end points against one triangle.
//
// Each lane performs pointTriangleDistance2's operations in the same order on the same operands,
// so its value is bit for bit the scalar one. The scalar test's branches become lane masks: the
// face term and the edge parameters are computed in every lane and kept only where the scalar
// test would have computed them (a division by a zero area or Gram determinant only produces a
// value that its mask then discards). Without SSE2 the scalar test runs twice.
#pragma once

#include "mesh.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MESHQUERY_POINT_TRIANGLE_SSE2 1
#endif

namespace meshquery
{

struct DistancePair
{
    double first;
    double second;
};

#if MESHQUERY_POINT_TRIANGLE_SSE2

namespace lanes
{
// Three coordinates, each holding the two lanes' values.
struct Vec3x2
{
    __m128d x, y, z;
};

inline Vec3x2 pack(Vec3 first, Vec3 second)
{
    return {_mm_set_pd(second.x, first.x), _mm_set_pd(second.y, first.y), _mm_set_pd(second.z, first.z)};
}

inline Vec3x2 sub(Vec3x2 a, Vec3x2 b)
{
    return {_mm_sub_pd(a.x, b.x), _mm_sub_pd(a.y, b.y), _mm_sub_pd(a.z, b.z)};
}

inline Vec3x2 add(Vec3x2 a, Vec3x2 b)
{
    return {_mm_add_pd(a.x, b.x), _mm_add_pd(a.y, b.y), _mm_add_pd(a.z, b.z)};
}

inline Vec3x2 scale(__m128d s, Vec3x2 v)
{
    return {_mm_mul_pd(s, v.x), _mm_mul_pd(s, v.y), _mm_mul_pd(s, v.z)};
}

// a.x * b.x + a.y * b.y + a.z * b.z, summed left to right as in dot().
inline __m128d dot(Vec3x2 a, Vec3x2 b)
{
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(a.x, b.x), _mm_mul_pd(a.y, b.y)), _mm_mul_pd(a.z, b.z));
}

inline Vec3x2 cross(Vec3x2 p, Vec3x2 q)
{
    return {_mm_sub_pd(_mm_mul_pd(p.y, q.z), _mm_mul_pd(p.z, q.y)),
            _mm_sub_pd(_mm_mul_pd(p.z, q.x), _mm_mul_pd(p.x, q.z)),
            _mm_sub_pd(_mm_mul_pd(p.x, q.y), _mm_mul_pd(p.y, q.x))};
}

inline __m128d select(__m128d mask, __m128d ifSet, __m128d ifClear)
{
    return _mm_or_pd(_mm_and_pd(mask, ifSet), _mm_andnot_pd(mask, ifClear));
}

// std::min(a, b) = (b < a) ? b : a, NaN included.
inline __m128d stdMin(__m128d a, __m128d b)
{
    return _mm_min_pd(b, a);
}

// clamp01: a value not below 1 becomes 1, then a value not above 0 becomes 0 (NaN becomes 1).
inline __m128d clamp01(__m128d s)
{
    const __m128d one = _mm_set1_pd(1.0);
    s = select(_mm_cmplt_pd(s, one), s, one);
    return select(_mm_cmpgt_pd(s, _mm_setzero_pd()), s, _mm_setzero_pd());
}

inline __m128d pointSegmentDistance2(Vec3x2 p, Vec3x2 a, Vec3x2 b)
{
    const Vec3x2 e = sub(b, a);
    const __m128d len2 = dot(e, e);
    const __m128d s = select(_mm_cmpgt_pd(len2, _mm_setzero_pd()),
                             clamp01(_mm_div_pd(dot(sub(p, a), e), len2)), _mm_setzero_pd());
    const Vec3x2 r = sub(p, add(a, scale(s, e)));
    return dot(r, r);
}

inline __m128d pointTriangleDistance2(Vec3x2 p, Vec3x2 v0, Vec3x2 v1, Vec3x2 v2)
{
    const __m128d zero = _mm_setzero_pd();
    const Vec3x2 e1 = sub(v1, v0);
    const Vec3x2 e2 = sub(v2, v0);
    const Vec3x2 n = cross(e1, e2);
    const __m128d area2 = dot(n, n);
    const Vec3x2 w = sub(p, v0);
    const __m128d h = dot(n, w);

    const __m128d e11 = dot(e1, e1);
    const __m128d e22 = dot(e2, e2);
    const __m128d e12 = dot(e1, e2);
    const __m128d gram = _mm_sub_pd(_mm_mul_pd(e11, e22), _mm_mul_pd(e12, e12));
    const Vec3x2 q = sub(w, scale(_mm_div_pd(h, area2), n));
    const __m128d qe1 = dot(q, e1);
    const __m128d qe2 = dot(q, e2);
    const __m128d s = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(qe1, e22), _mm_mul_pd(qe2, e12)), gram);
    const __m128d t = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(qe2, e11), _mm_mul_pd(qe1, e12)), gram);
    __m128d inside = _mm_and_pd(_mm_cmpgt_pd(area2, zero), _mm_cmpgt_pd(gram, zero));
    inside = _mm_and_pd(inside, _mm_and_pd(_mm_cmpge_pd(s, zero), _mm_cmpge_pd(t, zero)));
    inside = _mm_and_pd(inside, _mm_cmple_pd(_mm_add_pd(s, t), _mm_set1_pd(1.0)));
    __m128d best = select(inside, _mm_div_pd(_mm_mul_pd(h, h), area2), _mm_set1_pd(kInfinity));

    best = stdMin(best, pointSegmentDistance2(p, v2, v0));
    best = stdMin(best, pointSegmentDistance2(p, v1, v2));
    best = stdMin(best, pointSegmentDistance2(p, v0, v1));
    return best;
}

inline DistancePair unpack(__m128d v)
{
    alignas(16) double out[2];
    _mm_store_pd(out, v);
    return {out[0], out[1]};
}
} // namespace lanes

// Squared distances from p to triangle A and to triangle B.
inline DistancePair pointTrianglePairDistance2(Vec3 p, const Triangle& a, const Triangle& b)
{
    const lanes::Vec3x2 point = lanes::pack(p, p);
    return lanes::unpack(lanes::pointTriangleDistance2(point, lanes::pack(a.v0, b.v0),
                                                       lanes::pack(a.v1, b.v1), lanes::pack(a.v2, b.v2)));
}

// Squared distances from p and from q to one triangle.
inline DistancePair pointPairTriangleDistance2(Vec3 p, Vec3 q, const Triangle& t)
{
    return lanes::unpack(lanes::pointTriangleDistance2(lanes::pack(p, q), lanes::pack(t.v0, t.v0),
                                                       lanes::pack(t.v1, t.v1), lanes::pack(t.v2, t.v2)));
}

#else

inline DistancePair pointTrianglePairDistance2(Vec3 p, const Triangle& a, const Triangle& b)
{
    return {pointTriangleDistance2(p, a.v0, a.v1, a.v2), pointTriangleDistance2(p, b.v0, b.v1, b.v2)};
}

inline DistancePair pointPairTriangleDistance2(Vec3 p, Vec3 q, const Triangle& t)
{
    return {pointTriangleDistance2(p, t.v0, t.v1, t.v2), pointTriangleDistance2(q, t.v0, t.v1, t.v2)};
}

#endif

} // namespace meshquery
