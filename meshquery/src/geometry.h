// The seven geometric tests the query kernels are built from: three box tests that prune the
// hierarchy and four element tests used at the leaves. They are pure functions in double
// precision. Every expression is written in the exact order the results depend on: the
// library is built without floating-point contraction, so each product and sum is rounded
// on its own and results are reproducible bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace meshquery
{

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Vec3
{
    double x, y, z;
};

inline Vec3 load3(const double* v)
{
    return {v[0], v[1], v[2]};
}

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 operator*(double s, Vec3 v)
{
    return {s * v.x, s * v.y, s * v.z};
}

inline double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 cross(Vec3 p, Vec3 q)
{
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}

// Clamps s to [0, 1]: a value not below 1 becomes 1, then a value not above 0 becomes 0.
inline double clamp01(double s)
{
    if (!(s < 1.0))
        s = 1.0;
    if (!(s > 0.0))
        s = 0.0;
    return s;
}

namespace detail
{
// Squared gap between the interval [sLo, sHi] and the box slab [lo, hi]; 0 when they overlap.
inline double slabGap2(double sLo, double sHi, double lo, double hi)
{
    double g = std::max(sLo - hi, lo - sHi);
    if (g < 0.0)
        g = 0.0;
    return g * g;
}

// One slab of the ray-box test. Returns false when the ray misses the box on this axis.
inline bool clipSlab(double o, double d, double lo, double hi, double& tNear, double& tFar)
{
    if (lo > hi)
        return false;
    if (std::fabs(d) < 1e-15)
        return !(o < lo || o > hi);
    const double t1 = (lo - o) / d;
    const double t2 = (hi - o) / d;
    tNear = std::max(tNear, std::min(t1, t2));
    tFar = std::min(tFar, std::max(t1, t2));
    return !(tNear > tFar);
}
} // namespace detail

// Squared distance from p to the box [lo, hi]; +infinity for a box inverted on any axis.
inline double pointBoxDistance2(Vec3 p, Vec3 lo, Vec3 hi)
{
    if (lo.x > hi.x)
        return kInfinity;
    double sum = 0.0;
    sum += detail::slabGap2(p.x, p.x, lo.x, hi.x);
    if (lo.y > hi.y)
        return kInfinity;
    sum += detail::slabGap2(p.y, p.y, lo.y, hi.y);
    if (lo.z > hi.z)
        return kInfinity;
    sum += detail::slabGap2(p.z, p.z, lo.z, hi.z);
    return sum;
}

// Squared distance between the bounding box of segment AB and the box [lo, hi]: a lower bound
// of the segment-to-box distance. +infinity for an inverted box.
inline double segmentBoxDistance2(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi)
{
    if (lo.x > hi.x)
        return kInfinity;
    double sum = 0.0;
    sum += detail::slabGap2(std::min(a.x, b.x), std::max(a.x, b.x), lo.x, hi.x);
    if (lo.y > hi.y)
        return kInfinity;
    sum += detail::slabGap2(std::min(a.y, b.y), std::max(a.y, b.y), lo.y, hi.y);
    if (lo.z > hi.z)
        return kInfinity;
    sum += detail::slabGap2(std::min(a.z, b.z), std::max(a.z, b.z), lo.z, hi.z);
    return sum;
}

// Parameter at which the ray o + t d enters the box [lo, hi] within [0, farLimit] (slab test),
// or +infinity on a miss. An origin inside the box gives 0; a ray that only touches the box
// enters it. Direction components below 1e-15 in magnitude count as parallel to that slab.
inline double rayBoxEntry(Vec3 o, Vec3 d, Vec3 lo, Vec3 hi, double farLimit)
{
    double tNear = 0.0;
    double tFar = farLimit;
    if (!detail::clipSlab(o.x, d.x, lo.x, hi.x, tNear, tFar))
        return kInfinity;
    if (!detail::clipSlab(o.y, d.y, lo.y, hi.y, tNear, tFar))
        return kInfinity;
    if (!detail::clipSlab(o.z, d.z, lo.z, hi.z, tNear, tFar))
        return kInfinity;
    return tNear;
}

// Squared distance from p to the segment AB; a zero-length segment is its point A.
inline double pointSegmentDistance2(Vec3 p, Vec3 a, Vec3 b)
{
    const Vec3 e = b - a;
    const double len2 = dot(e, e);
    double s = 0.0;
    if (len2 > 0.0)
        s = clamp01(dot(p - a, e) / len2);
    const Vec3 r = p - (a + s * e);
    return dot(r, r);
}

// Squared distance between the closest points of segments P0P1 and Q0Q1 (clamped closest-points
// method); a zero-length segment falls back to the point-to-segment distance.
inline double segmentSegmentDistance2(Vec3 p0, Vec3 p1, Vec3 q0, Vec3 q1)
{
    const Vec3 d1 = p1 - p0;
    const Vec3 d2 = q1 - q0;
    const Vec3 r = p0 - q0;
    const double a = dot(d1, d1);
    const double e = dot(d2, d2);
    const double b = dot(d1, d2);
    const double c = dot(d1, r);
    const double f = dot(d2, r);
    if (a == 0.0)
        return pointSegmentDistance2(p0, q0, q1);
    if (e == 0.0)
        return pointSegmentDistance2(q0, p0, p1);

    constexpr double kMachineEpsilon = 2.220446049250313e-16;
    const double denom = a * e - b * b;
    double s = 0.0;
    if (denom > a * e * kMachineEpsilon)
        s = (b * f - c * e) / denom;
    s = clamp01(s);

    double t = (b * s + f) / e;
    if (t < 0.0)
    {
        t = 0.0;
        s = clamp01(-c / a);
    }
    else if (t > 1.0)
    {
        t = 1.0;
        s = clamp01((b - c) / a);
    }
    const Vec3 diff = (p0 + s * d1) - (q0 + t * d2);
    return dot(diff, diff);
}

// Squared distance from p to the triangle V0 V1 V2: the plane distance when p projects inside
// the triangle, the nearest edge otherwise. Zero-area triangles use their edges only.
inline double pointTriangleDistance2(Vec3 p, Vec3 v0, Vec3 v1, Vec3 v2)
{
    const Vec3 e1 = v1 - v0;
    const Vec3 e2 = v2 - v0;
    const Vec3 n = cross(e1, e2);
    const double area2 = dot(n, n);
    const Vec3 w = p - v0;
    const double h = dot(n, w);

    double best = kInfinity;
    if (area2 > 0.0)
    {
        const double e11 = dot(e1, e1);
        const double e22 = dot(e2, e2);
        const double e12 = dot(e1, e2);
        const double gram = e11 * e22 - e12 * e12;
        if (gram > 0.0)
        {
            const Vec3 q = w - (h / area2) * n;
            const double qe1 = dot(q, e1);
            const double qe2 = dot(q, e2);
            const double s = (qe1 * e22 - qe2 * e12) / gram;
            const double t = (qe2 * e11 - qe1 * e12) / gram;
            if (s >= 0.0 && t >= 0.0 && s + t <= 1.0)
                best = h * h / area2;
        }
    }
    best = std::min(best, pointSegmentDistance2(p, v2, v0));
    best = std::min(best, pointSegmentDistance2(p, v1, v2));
    best = std::min(best, pointSegmentDistance2(p, v0, v1));
    return best;
}

// Parameter t of the two-sided hit of the ray o + t d with the triangle V0 V1 V2 when
// nearLimit < t <= farLimit, else +infinity. Rays parallel to the triangle (and degenerate
// triangles) miss; hits within 1e-12 outside an edge in barycentric terms count, so a ray
// through an edge shared by two triangles hits both.
inline double rayTriangleHit(Vec3 o, Vec3 d, Vec3 v0, Vec3 v1, Vec3 v2, double farLimit, double nearLimit)
{
    const Vec3 e1 = v1 - v0;
    const Vec3 e2 = v2 - v0;
    const Vec3 pv = cross(d, e2);
    const double det = dot(e1, pv);
    // Every rejection below gives the same miss, so the cheap barycentric and range tests run
    // first and the parallel test (with its square root) only for a would-be hit. 1 / det of a
    // zero det is infinite, which at worst lets a value through to the parallel test.
    const double inv = 1.0 / det;
    const Vec3 tv = o - v0;
    const double u = dot(tv, pv) * inv;
    if (!(u >= -1e-12))
        return kInfinity;
    const Vec3 qv = cross(tv, e1);
    const double v = dot(d, qv) * inv;
    if (!(v >= -1e-12 && u + v <= 1.000000000001))
        return kInfinity;
    const double t = dot(e2, qv) * inv;
    if (!(t > nearLimit && t <= farLimit))
        return kInfinity;
    const double parallelLimit = std::max(1e-300, 1e-14 * std::sqrt(dot(e1, e1) * dot(e2, e2)));
    if (std::fabs(det) <= parallelLimit)
        return kInfinity;
    return t;
}

} // namespace meshquery
