// The ray-triangle hit test for two triangles of a leaf at once, one per SSE2 lane.
//
// rayTriangleHit is a conjunction of pure conditions (barycentric range, near limit, far limit,
// not parallel), so a miss does not depend on which condition is checked first. The lanes compute
// every condition but the far limit with rayTriangleHit's own operations; the caller checks the
// far limit triangle by triangle, because accepting the first hit may lower the limit for the
// second. The parallel test, with its square root, runs only when some lane is still a candidate.
// Without SSE2 the scalar test runs twice.
#pragma once

#include "lanes.h"
#include "mesh.h"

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

#if MESHQUERY_LANES

inline RayTrianglePairCandidates rayTrianglePairCandidates(Vec3 o, Vec3 d, const Triangle& a,
                                                           const Triangle& b, double nearLimit)
{
    using namespace lanes;
    const Vec3x2 v0 = pack(a.v0, b.v0);
    const Vec3x2 e1 = sub(pack(a.v1, b.v1), v0);
    const Vec3x2 e2 = sub(pack(a.v2, b.v2), v0);
    const Vec3x2 direction = splat(d);
    const Vec3x2 pv = cross(direction, e2);
    const __m128d det = dot(e1, pv);
    const __m128d inv = _mm_div_pd(_mm_set1_pd(1.0), det);
    const Vec3x2 tv = sub(splat(o), v0);
    const __m128d u = _mm_mul_pd(dot(tv, pv), inv);
    const Vec3x2 qv = cross(tv, e1);
    const __m128d v = _mm_mul_pd(dot(direction, qv), inv);
    const __m128d t = _mm_mul_pd(dot(e2, qv), inv);

    const __m128d lowest = _mm_set1_pd(-1e-12);
    __m128d candidate = _mm_and_pd(_mm_cmpge_pd(u, lowest), _mm_cmpge_pd(v, lowest));
    candidate = _mm_and_pd(candidate, _mm_cmple_pd(_mm_add_pd(u, v), _mm_set1_pd(1.000000000001)));
    candidate = _mm_and_pd(candidate, _mm_cmpgt_pd(t, _mm_set1_pd(nearLimit)));
    if (_mm_movemask_pd(candidate) != 0)
    {
        // Not parallel: |det| > max(1e-300, 1e-14 sqrt((e1 . e1)(e2 . e2))); max as std::max does.
        const __m128d spread = _mm_sqrt_pd(_mm_mul_pd(dot(e1, e1), dot(e2, e2)));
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
