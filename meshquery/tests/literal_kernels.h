// The four kernels transcribed step by step, one query at a time, with plain std::vector stacks
// and every box test repeated when a node is popped. The library's kernels must give the very
// same bits; this oracle shares only the seven geometric tests with them.
#pragma once

#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace meshquery_test::literal
{

using namespace meshquery;

// Borrowed pointers to flat arrays, which must outlive this struct. A triangle takes nine doubles,
// a box corner three and a node record four integers: left child, right child, first position in
// ids, and triangle count. A negative left child marks a leaf.
struct MeshArrays
{
    const double* triangles;
    const double* nodeMin;
    const double* nodeMax;
    const int32_t* nodes;
    const int32_t* ids;
    double epsilon;

    Vec3 lo(int64_t n) const { return load3(nodeMin + 3 * n); }
    Vec3 hi(int64_t n) const { return load3(nodeMax + 3 * n); }
    // The 64-bit index matters: 9 * t no longer fits 32 bits once t exceeds 238609294.
    Vec3 vertex(int64_t t, int v) const { return load3(triangles + 9 * t + 3 * v); }
    const int32_t* node(int64_t n) const { return nodes + 4 * n; }
};

// Works on squared distances and takes the root at the end. The caller must pass slot as -1,
// because the tie rule reads it; it stays -1 with an infinite result when no triangle is reached.
inline double closestPoint(const MeshArrays& m, Vec3 p, int64_t& slot)
{
    double best = kInfinity;
    std::vector<int32_t> stack{0};
    while (!stack.empty())
    {
        const int32_t n = stack.back();
        stack.pop_back();
        // A box at exactly the best distance is still opened, since it may hold a tied triangle
        // with a smaller number. With triangle 9 found at 1.0, a box at 1.0 containing triangle 4
        // must not be skipped.
        if (pointBoxDistance2(p, m.lo(n), m.hi(n)) > best)
            continue;
        const int32_t* rec = m.node(n);
        if (rec[0] < 0)
        {
            // A count of zero or less skips the loop, so such a leaf contributes nothing.
            for (int32_t k = 0; k < rec[3]; ++k)
            {
                const int64_t t = m.ids[rec[2] + k];
                const double s = pointTriangleDistance2(p, m.vertex(t, 0), m.vertex(t, 1), m.vertex(t, 2));
                if (s < best || (s == best && (slot < 0 || t < slot)))
                {
                    best = s;
                    slot = t;
                }
            }
            continue;
        }
        const double bl = pointBoxDistance2(p, m.lo(rec[0]), m.hi(rec[0]));
        const double br = pointBoxDistance2(p, m.lo(rec[1]), m.hi(rec[1]));
        // The stack is last in, first out, so the farther child is pushed first and the nearer one
        // is searched first. On equal distances the right child is visited first.
        if (br > bl)
        {
            if (br <= best)
                stack.push_back(rec[1]);
            if (bl <= best)
                stack.push_back(rec[0]);
        }
        else
        {
            if (bl <= best)
                stack.push_back(rec[0]);
            if (br <= best)
                stack.push_back(rec[1]);
        }
    }
    return best < 0 ? 0.0 : std::sqrt(best);
}

// With hits null this finds the nearest hit and shrinks the limit as it goes. With a list it keeps
// the full far limit and collects the hits, because a parity count needs the distant ones too;
// slot still names the nearest.
inline double ray(const MeshArrays& m, Vec3 o, Vec3 d, double farLimit, std::vector<double>* hits,
                  int64_t& slot)
{
    double a = farLimit;
    std::vector<int32_t> stack{0};
    while (!stack.empty())
    {
        const int32_t n = stack.back();
        stack.pop_back();
        double limit = hits ? farLimit : a;
        if (!std::isfinite(rayBoxEntry(o, d, m.lo(n), m.hi(n), limit)))
            continue;
        const int32_t* rec = m.node(n);
        if (rec[0] < 0)
        {
            for (int32_t k = 0; k < rec[3]; ++k)
            {
                const int64_t t = m.ids[rec[2] + k];
                limit = hits ? farLimit : a;
                const double h =
                    rayTriangleHit(o, d, m.vertex(t, 0), m.vertex(t, 1), m.vertex(t, 2), limit, m.epsilon);
                if (std::isfinite(h))
                {
                    if (hits)
                        hits->push_back(h);
                    // The slot test accepts a first hit lying exactly at the far limit, where a >
                    // h is false. After that the comparison is strict, so among equal hits the
                    // first one visited wins and the push order below affects the answer.
                    if (a > h || slot < 0)
                    {
                        a = h;
                        slot = t;
                    }
                }
            }
            continue;
        }
        const double el = rayBoxEntry(o, d, m.lo(rec[0]), m.hi(rec[0]), limit);
        const double er = rayBoxEntry(o, d, m.lo(rec[1]), m.hi(rec[1]), limit);
        if (er > el)
        {
            if (std::isfinite(er))
                stack.push_back(rec[1]);
            if (std::isfinite(el))
                stack.push_back(rec[0]);
        }
        else
        {
            if (std::isfinite(el))
                stack.push_back(rec[0]);
            if (std::isfinite(er))
                stack.push_back(rec[1]);
        }
    }
    return slot < 0 ? kInfinity : a;
}

inline double segment(const MeshArrays& m, Vec3 a, Vec3 b, int64_t& slot)
{
    const double len = std::sqrt(dot(b - a, b - a));
    // This also keeps a zero length out of the division below.
    if (len <= m.epsilon)
        return closestPoint(m, a, slot);
    const Vec3 ab = b - a;
    const double inv = 1 / len;
    int64_t raySlot = -1;
    // The direction has length one, so ray parameters are distances and len is the far limit. Hits
    // within epsilon of A do not count as crossings.
    if (std::isfinite(ray(m, a, {ab.x * inv, ab.y * inv, ab.z * inv}, len, nullptr, raySlot)))
    {
        slot = raySlot;
        return 0.0;
    }
    int64_t sA = -1, sB = -1;
    const double dA = closestPoint(m, a, sA);
    const double dB = closestPoint(m, b, sB);
    // The end point answers give a tight starting bound for the search. Squaring a rounded root
    // can differ in the last bit from the squared distance it came from, so this step must stay as
    // it is for results to match bit for bit.
    double best = std::min(dA * dA, dB * dB);
    slot = dB >= dA ? sA : sB;
    std::vector<int32_t> stack{0};
    while (!stack.empty())
    {
        const int32_t n = stack.back();
        stack.pop_back();
        if (segmentBoxDistance2(a, b, m.lo(n), m.hi(n)) > best)
            continue;
        const int32_t* rec = m.node(n);
        if (rec[0] < 0)
        {
            for (int32_t k = 0; k < rec[3]; ++k)
            {
                const int64_t t = m.ids[rec[2] + k];
                const Vec3 v0 = m.vertex(t, 0), v1 = m.vertex(t, 1), v2 = m.vertex(t, 2);
                // The order of the list matters when a value is NaN: std::min keeps a NaN in first
                // place but passes over one that comes later.
                const double x =
                    std::min({pointTriangleDistance2(b, v0, v1, v2), pointTriangleDistance2(a, v0, v1, v2),
                              segmentSegmentDistance2(a, b, v2, v0), segmentSegmentDistance2(a, b, v1, v2),
                              segmentSegmentDistance2(a, b, v0, v1)});
                // Strict, unlike the tie rule in closestPoint: an equal distance keeps the
                // triangle found earlier, starting with the one from the end points.
                if (x < best)
                {
                    best = x;
                    slot = t;
                }
            }
            continue;
        }
        const double bl = segmentBoxDistance2(a, b, m.lo(rec[0]), m.hi(rec[0]));
        const double br = segmentBoxDistance2(a, b, m.lo(rec[1]), m.hi(rec[1]));
        if (br > bl)
        {
            if (br <= best)
                stack.push_back(rec[1]);
            if (bl <= best)
                stack.push_back(rec[0]);
        }
        else
        {
            if (bl <= best)
                stack.push_back(rec[0]);
            if (br <= best)
                stack.push_back(rec[1]);
        }
    }
    return best < 0 ? 0.0 : std::sqrt(best);
}

// Counts crossings along one fixed direction; an odd number means inside. The slot can name a
// triangle even when the answer is 0, as when the ray passes through a separate part of the mesh.
inline double inside(const MeshArrays& m, Vec3 p, int64_t& slot)
{
    const Vec3 lo = m.lo(0), hi = m.hi(0);
    if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z < lo.z || p.z > hi.z)
        return 0.0;
    // Scales the direction to length one, so that hits are distances and can be compared with
    // epsilon.
    const double k = 1.0 / std::sqrt(1.4178819021463145);
    std::vector<double> hits;
    ray(m, p, {1.0 * k, 0.3713906763541037 * k, 0.529103834482 * k}, kInfinity, &hits, slot);
    std::sort(hits.begin(), hits.end());
    int n = 0;
    double prev = -kInfinity;
    for (const double h : hits)
    {
        // Hits closer than the gap count as one crossing, as when the ray meets an edge shared by
        // two triangles. This needs the sorted order. As prev moves on with each hit, close hits
        // chain: at 0, 5 and 10 epsilon they count once, although the last is more than 8 from the
        // first.
        if (n == 0 || h - prev > 8 * m.epsilon)
            ++n;
        prev = h;
    }
    return n % 2 == 1 ? 1.0 : 0.0;
}

// Answers query i of the given mode, the way the worker loop does.
inline double answer(const MeshArrays& m, int mode, const double* points, const double* aux,
                     const double* maxDistances, int64_t i, int64_t& slot)
{
    // The kernels take a negative slot to mean that nothing has been found yet, so a value left
    // from an earlier query would change their answers.
    slot = -1;
    const Vec3 p = load3(points + 3 * i);
    // aux holds the direction in mode 1 and the end point B in mode 2. The other modes read
    // neither aux nor maxDistances.
    switch (mode)
    {
    case 0:
        return closestPoint(m, p, slot);
    case 1:
        return ray(m, p, load3(aux + 3 * i), maxDistances[i], nullptr, slot);
    case 2:
        return segment(m, p, load3(aux + 3 * i), slot);
    case 3:
        return inside(m, p, slot);
    default:
        return kInfinity;
    }
}

} // namespace meshquery_test::literal
