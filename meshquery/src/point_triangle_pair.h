// The point-to-triangle squared distance for two (point, triangle) pairs at once, one per SSE2
// lane: the closest-point kernel measures one point against two triangles of a leaf, the
// segment kernel measures both end points against one triangle.
//
// Each lane performs pointTriangleDistance2's operations in the same order on the same operands
// (see lanes.h), so its value is bit for bit the scalar one. The scalar test's branches become lane masks:
// the face term and the edge parameters are computed in every lane and kept only where the scalar test would
// have computed them (a division by a zero area or Gram determinant only produces a value that its mask then
// discards). Without SSE2 the scalar test runs twice.
#pragma once

#include "lanes.h"
#include "mesh.h"

namespace meshquery
{

#if MESHQUERY_LANES

namespace lanes
{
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

} // namespace lanes

// Squared distances from p to triangle A and to triangle B.
inline LanePair pointTrianglePairDistance2(Vec3 p, const Triangle& a, const Triangle& b)
{
    const lanes::Vec3x2 point = lanes::pack(p, p);
    return lanes::unpack(lanes::pointTriangleDistance2(point, lanes::pack(a.v0, b.v0),
                                                       lanes::pack(a.v1, b.v1), lanes::pack(a.v2, b.v2)));
}

// Squared distances from p and from q to one triangle.
inline LanePair pointPairTriangleDistance2(Vec3 p, Vec3 q, const Triangle& t)
{
    return lanes::unpack(lanes::pointTriangleDistance2(lanes::pack(p, q), lanes::pack(t.v0, t.v0),
                                                       lanes::pack(t.v1, t.v1), lanes::pack(t.v2, t.v2)));
}

#else

inline LanePair pointTrianglePairDistance2(Vec3 p, const Triangle& a, const Triangle& b)
{
    return {pointTriangleDistance2(p, a.v0, a.v1, a.v2), pointTriangleDistance2(p, b.v0, b.v1, b.v2)};
}

inline LanePair pointPairTriangleDistance2(Vec3 p, Vec3 q, const Triangle& t)
{
    return {pointTriangleDistance2(p, t.v0, t.v1, t.v2), pointTriangleDistance2(q, t.v0, t.v1, t.v2)};
}

#endif

} // namespace meshquery
