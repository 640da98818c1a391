// The ray-triangle hit test for two triangles of a leaf at once, one per SSE2 lane.
//
// rayTriangleHit is a conjunction of pure conditions (barycentric range, near limit, far limit,
// not parallel), so a miss does not depend on which condition is checked first. The lanes compute
// every condition but the far limit with rayTriangleHit's own operations; the caller checks the
// far limit triangle by triangle, because accepting the first hit may lower the limit for the
// second. The parallel test, with its square root, runs only when some lane is still a candidate.
// Without SSE2 the scalar test runs twice.
#pragma once

#include "mesh.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MESHQUERY_RAY_TRIANGLE_SSE2 1
#endif

namespace meshquery
{

// The hit parameter of each triangle, valid where its flag is set; a cleared flag is a miss
// whatever the far limit.
struct RayTrianglePairCandidates
{
    double t[2];
    bool candidate[2];
};

// The full test for one triangle of the pair: rayTriangleHit with the given far limit.
inline double pairHit(const RayTrianglePairCandidates& c, int k, double farLimit)
{
    return c.candidate[k] && c.t[k] <= farLimit ? c.t[k] : kInfinity;
}

#if MESHQUERY_RAY_TRIANGLE_SSE2

namespace lanes
{
struct Ray3x2
{
    __m128d x, y, z;
};

inline Ray3x2 pack3(Vec3 a, Vec3 b)
{
    return {_mm_set_pd(b.x, a.x), _mm_set_pd(b.y, a.y), _mm_set_pd(b.z, a.z)};
}

inline Ray3x2 splat3(Vec3 v)
{
    return {_mm_set1_pd(v.x), _mm_set1_pd(v.y), _mm_set1_pd(v.z)};
}

inline Ray3x2 sub3(Ray3x2 a, Ray3x2 b)
{
    return {_mm_sub_pd(a.x, b.x), _mm_sub_pd(a.y, b.y), _mm_sub_pd(a.z, b.z)};
}

// a.x * b.x + a.y * b.y + a.z * b.z, summed left to right as in dot().
inline __m128d dot3(Ray3x2 a, Ray3x2 b)
{
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(a.x, b.x), _mm_mul_pd(a.y, b.y)), _mm_mul_pd(a.z, b.z));
}

inline Ray3x2 cross3(Ray3x2 p, Ray3x2 q)
{
    return {_mm_sub_pd(_mm_mul_pd(p.y, q.z), _mm_mul_pd(p.z, q.y)),
            _mm_sub_pd(_mm_mul_pd(p.z, q.x), _mm_mul_pd(p.x, q.z)),
            _mm_sub_pd(_mm_mul_pd(p.x, q.y), _mm_mul_pd(p.y, q.x))};
}
} // namespace lanes

inline RayTrianglePairCandidates rayTrianglePairCandidates(Vec3 o, Vec3 d, const Triangle& a,
                                                           const Triangle& b, double nearLimit)
{
    using namespace lanes;
    const Ray3x2 v0 = pack3(a.v0, b.v0);
    const Ray3x2 e1 = sub3(pack3(a.v1, b.v1), v0);
    const Ray3x2 e2 = sub3(pack3(a.v2, b.v2), v0);
    const Ray3x2 direction = splat3(d);
    const Ray3x2 pv = cross3(direction, e2);
    const __m128d det = dot3(e1, pv);
    const __m128d inv = _mm_div_pd(_mm_set1_pd(1.0), det);
    const Ray3x2 tv = sub3(splat3(o), v0);
    const __m128d u = _mm_mul_pd(dot3(tv, pv), inv);
    const Ray3x2 qv = cross3(tv, e1);
    const __m128d v = _mm_mul_pd(dot3(direction, qv), inv);
    const __m128d t = _mm_mul_pd(dot3(e2, qv), inv);

    const __m128d lowest = _mm_set1_pd(-1e-12);
    __m128d candidate = _mm_and_pd(_mm_cmpge_pd(u, lowest), _mm_cmpge_pd(v, lowest));
    candidate = _mm_and_pd(candidate, _mm_cmple_pd(_mm_add_pd(u, v), _mm_set1_pd(1.000000000001)));
    candidate = _mm_and_pd(candidate, _mm_cmpgt_pd(t, _mm_set1_pd(nearLimit)));
    if (_mm_movemask_pd(candidate) != 0)
    {
        // Not parallel: |det| > max(1e-300, 1e-14 sqrt((e1 . e1)(e2 . e2))); max as std::max does.
        const __m128d spread = _mm_sqrt_pd(_mm_mul_pd(dot3(e1, e1), dot3(e2, e2)));
        const __m128d parallelLimit = _mm_max_pd(_mm_mul_pd(_mm_set1_pd(1e-14), spread), _mm_set1_pd(1e-300));
        const __m128d absDet = _mm_andnot_pd(_mm_set1_pd(-0.0), det);
        candidate = _mm_andnot_pd(_mm_cmple_pd(absDet, parallelLimit), candidate);
    }
    RayTrianglePairCandidates out;
    _mm_storeu_pd(out.t, t);
    const int mask = _mm_movemask_pd(candidate);
    out.candidate[0] = (mask & 1) != 0;
    out.candidate[1] = (mask & 2) != 0;
    return out;
}

#else

inline RayTrianglePairCandidates rayTrianglePairCandidates(Vec3 o, Vec3 d, const Triangle& a,
                                                           const Triangle& b, double nearLimit)
{
    // With an infinite far limit the scalar test reports every candidate; a candidate's t is finite
    // or +infinity, and +infinity never passes a far limit check that it would not have passed.
    const double ta = rayTriangleHit(o, d, a.v0, a.v1, a.v2, kInfinity, nearLimit);
    const double tb = rayTriangleHit(o, d, b.v0, b.v1, b.v2, kInfinity, nearLimit);
    return {{ta, tb}, {ta != kInfinity, tb != kInfinity}};
}

#endif

} // namespace meshquery
