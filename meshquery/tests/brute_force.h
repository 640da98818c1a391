// An independent reference for the randomized tests: every query answered by looking at every
// triangle, in long double, with textbook formulas that differ from the library's own (Voronoi
// regions for the closest point on a triangle, plane intersection with edge functions for rays,
// interior critical point plus boundary cases for segment pairs). Each answer carries the
// margin by which it is unambiguous, so that the tests compare triangle numbers only where the
// nearest triangle is clear.
#pragma once

#include "test_mesh.h"

#include <cmath>
#include <limits>

namespace meshquery_test::brute
{

using Real = long double;

struct R3
{
    Real x, y, z;
};

inline R3 operator-(R3 a, R3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline R3 operator+(R3 a, R3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline R3 operator*(R3 a, Real s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline Real dot(R3 a, R3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline R3 cross(R3 a, R3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Real length(R3 a)
{
    return std::sqrt(dot(a, a));
}
inline R3 at(const double* v)
{
    return {v[0], v[1], v[2]};
}

struct Tri
{
    R3 a, b, c;
};

inline Tri triangle(const TestMesh& mesh, int t)
{
    const double* r = &mesh.triangles[9 * t];
    return {at(r), at(r + 3), at(r + 6)};
}

// Closest point on a triangle by its Voronoi regions.
inline R3 closestOnTriangle(R3 p, const Tri& tri)
{
    const R3 ab = tri.b - tri.a, ac = tri.c - tri.a, ap = p - tri.a;
    const Real d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return tri.a;
    const R3 bp = p - tri.b;
    const Real d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return tri.b;
    const Real vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return tri.a + ab * (d1 / (d1 - d3));
    const R3 cp = p - tri.c;
    const Real d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return tri.c;
    const Real vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return tri.a + ac * (d2 / (d2 - d6));
    const Real va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return tri.b + (tri.c - tri.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const Real denom = 1 / (va + vb + vc);
    return tri.a + ab * (vb * denom) + ac * (vc * denom);
}

inline Real pointTriangle(R3 p, const Tri& tri)
{
    return length(p - closestOnTriangle(p, tri));
}

inline Real pointSegment(R3 p, R3 a, R3 b)
{
    const R3 e = b - a;
    const Real len2 = dot(e, e);
    Real s = len2 > 0 ? dot(p - a, e) / len2 : 0;
    s = std::fmin(std::fmax(s, Real(0)), Real(1));
    return length(p - (a + e * s));
}

// The minimum of |P(s) - Q(t)| over the unit square lies at the interior critical point or on
// one of the square's four sides, each of which is a point-to-segment distance.
inline Real segmentSegment(R3 p0, R3 p1, R3 q0, R3 q1)
{
    Real best = std::fmin(std::fmin(pointSegment(p0, q0, q1), pointSegment(p1, q0, q1)),
                          std::fmin(pointSegment(q0, p0, p1), pointSegment(q1, p0, p1)));
    const R3 u = p1 - p0, v = q1 - q0, w = p0 - q0;
    const Real a = dot(u, u), b = dot(u, v), c = dot(v, v), d = dot(u, w), e = dot(v, w);
    const Real det = a * c - b * b;
    if (det > 1e-18L * a * c)
    {
        const Real s = (b * e - c * d) / det, t = (a * e - b * d) / det;
        if (s >= 0 && s <= 1 && t >= 0 && t <= 1)
            best = std::fmin(best, length((p0 + u * s) - (q0 + v * t)));
    }
    return best;
}

struct Hit
{
    Real t = std::numeric_limits<Real>::infinity();
    Real edgeMargin = std::numeric_limits<Real>::infinity(); // smallest barycentric coordinate
};

// Plane intersection, then the sign of the three edge functions at the hit point.
inline Hit rayTriangle(R3 o, R3 d, const Tri& tri)
{
    Hit hit;
    const R3 n = cross(tri.b - tri.a, tri.c - tri.a);
    const Real nd = dot(n, d);
    if (std::fabs(nd) <= 1e-12L * length(n) * length(d))
        return hit;
    const Real t = dot(n, tri.a - o) / nd;
    const R3 x = o + d * t;
    const Real nn = dot(n, n);
    const Real w0 = dot(n, cross(tri.b - x, tri.c - x)) / nn;
    const Real w1 = dot(n, cross(tri.c - x, tri.a - x)) / nn;
    const Real w2 = dot(n, cross(tri.a - x, tri.b - x)) / nn;
    hit.edgeMargin = std::fmin(w0, std::fmin(w1, w2));
    if (hit.edgeMargin >= 0)
        hit.t = t;
    return hit;
}

// The nearest answer and how clearly it beats the runner-up.
struct Answer
{
    Real value = std::numeric_limits<Real>::infinity();
    int index = -1;
    Real runnerUp = std::numeric_limits<Real>::infinity();
    bool doubtful = false; // a hit grazes an edge or a limit: skip the comparison

    void offer(Real v, int t)
    {
        if (v < value)
        {
            runnerUp = value;
            value = v;
            index = t;
        }
        else if (v < runnerUp)
            runnerUp = v;
    }
    bool clearIndex(Real gap) const { return !doubtful && runnerUp - value > gap; }
};

inline Answer closestPoint(const TestMesh& mesh, R3 p)
{
    Answer answer;
    for (int t = 0; t < mesh.triangleCount(); ++t)
        answer.offer(pointTriangle(p, triangle(mesh, t)), t);
    return answer;
}

constexpr Real kGraze = 1e-9L;

inline bool near(Real a, Real b)
{
    return std::fabs(a - b) <= kGraze * std::fmax(Real(1), std::fabs(b));
}

// Nearest hit with nearLimit < t <= farLimit; doubtful when some hit grazes an edge or a limit.
inline Answer rayHit(const TestMesh& mesh, R3 o, R3 d, Real farLimit, Real nearLimit)
{
    Answer answer;
    for (int t = 0; t < mesh.triangleCount(); ++t)
    {
        const Hit hit = rayTriangle(o, d, triangle(mesh, t));
        if (std::fabs(hit.edgeMargin) < kGraze)
            answer.doubtful = true;
        if (!std::isfinite(hit.t))
            continue;
        if (near(hit.t, nearLimit) || (std::isfinite(farLimit) && near(hit.t, farLimit)))
            answer.doubtful = true;
        if (hit.t > nearLimit && hit.t <= farLimit)
            answer.offer(hit.t, t);
    }
    return answer;
}

// Distance of segment AB: 0 when it crosses a triangle beyond epsilon from A (naming the nearest
// crossing), else the smallest end point or edge distance.
inline Answer segmentDistance(const TestMesh& mesh, R3 a, R3 b, Real epsilon)
{
    const Real len = length(b - a);
    if (len <= epsilon)
        return closestPoint(mesh, a);
    Answer crossing = rayHit(mesh, a, (b - a) * (1 / len), len, epsilon);
    if (crossing.index >= 0 || crossing.doubtful)
    {
        crossing.value = 0;
        return crossing;
    }
    Answer answer;
    for (int t = 0; t < mesh.triangleCount(); ++t)
    {
        const Tri tri = triangle(mesh, t);
        Real x = std::fmin(pointTriangle(a, tri), pointTriangle(b, tri));
        x = std::fmin(x, segmentSegment(a, b, tri.a, tri.b));
        x = std::fmin(x, segmentSegment(a, b, tri.b, tri.c));
        x = std::fmin(x, segmentSegment(a, b, tri.c, tri.a));
        answer.offer(x, t);
    }
    return answer;
}

} // namespace meshquery_test::brute
