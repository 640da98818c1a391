#include "kernels.h"

#include "inline_stack.h"

#include <algorithm>
#include <cmath>

namespace meshquery
{
namespace
{

// Inline capacities: a binned hierarchy of a few million triangles is far shallower than the
// stack, and a parity ray rarely crosses more surfaces than the hit list holds. Deeper trees and
// longer hit lists move to the heap.
constexpr std::size_t kInlineStackDepth = 128;
constexpr std::size_t kInlineHits = 64;

// A node waiting on the traversal stack, with the box value computed when it was pushed
// (squared box distance, or ray entry parameter). The box tests are pure, so the value the
// node would get when popped is the one stored here.
struct PendingNode
{
    int32_t node;
    double key;
};

using NodeStack = InlineStack<PendingNode, kInlineStackDepth>;
using HitList = InlineStack<double, kInlineHits>;

// Node record fields: left, right, first, count.
struct NodeView
{
    const int32_t* record;

    bool isLeaf() const { return record[0] < 0; }
    int32_t left() const { return record[0]; }
    int32_t right() const { return record[1]; }
    int64_t first() const { return record[2]; }
    int32_t count() const { return record[3]; }
};

inline NodeView node(const Mesh& mesh, int64_t n)
{
    return {mesh.nodes + 4 * n};
}

inline Vec3 boxLo(const Mesh& mesh, int64_t n)
{
    return load3(mesh.nodeMin + 3 * n);
}

inline Vec3 boxHi(const Mesh& mesh, int64_t n)
{
    return load3(mesh.nodeMax + 3 * n);
}

struct Triangle
{
    Vec3 v0, v1, v2;
};

inline Triangle triangle(const Mesh& mesh, int64_t t)
{
    const double* row = mesh.triangles + 9 * t;
    return {load3(row), load3(row + 3), load3(row + 6)};
}

// Pushes the children whose squared box distance does not exceed best, the nearer one last so
// that it is visited first; on equal distances the right child is visited first.
inline void pushChildrenByDistance(NodeStack& stack, int32_t left, double bl, int32_t right, double br,
                                   double best)
{
    if (br > bl)
    {
        if (br <= best)
            stack.push({right, br});
        if (bl <= best)
            stack.push({left, bl});
    }
    else
    {
        if (bl <= best)
            stack.push({left, bl});
        if (br <= best)
            stack.push({right, br});
    }
}

// The ray kernel. With kCollectHits every hit beyond epsilon up to farLimit is appended to hits
// and the far limit never shrinks; without it, subtrees beyond the nearest hit so far are skipped.
template <bool kCollectHits>
double traceRay(const Mesh& mesh, Vec3 o, Vec3 d, double farLimit, HitList* hits, int64_t& slot)
{
    // A box's entry parameter depends on the far limit only through the final check
    // entry > limit, made whenever some direction component is not parallel. The limit only
    // drops during a traversal, so a node's entry found at push time is re-checked at pop time
    // against the current limit instead of repeating the slab test.
    const bool limitClips = !(std::fabs(d.x) < 1e-15 && std::fabs(d.y) < 1e-15 && std::fabs(d.z) < 1e-15);
    double nearest = farLimit;

    const double rootEntry = rayBoxEntry(o, d, boxLo(mesh, 0), boxHi(mesh, 0), farLimit);
    if (!std::isfinite(rootEntry))
        return kInfinity;
    NodeStack stack;
    stack.push({0, rootEntry});

    while (!stack.empty())
    {
        const PendingNode pending = stack.pop();
        const double limit = kCollectHits ? farLimit : nearest;
        if (limitClips && pending.key > limit)
            continue;

        const NodeView n = node(mesh, pending.node);
        if (n.isLeaf())
        {
            const int32_t* ids = mesh.triangleIds + n.first();
            const int32_t count = n.count();
            for (int32_t k = 0; k < count; ++k)
            {
                const int64_t t = ids[k];
                const Triangle tri = triangle(mesh, t);
                const double h = rayTriangleHit(o, d, tri.v0, tri.v1, tri.v2, kCollectHits ? farLimit : nearest,
                                                mesh.epsilon);
                if (!std::isfinite(h))
                    continue;
                if constexpr (kCollectHits)
                    hits->push(h);
                if (nearest > h || slot < 0)
                {
                    nearest = h;
                    slot = t;
                }
            }
            continue;
        }

        const int32_t left = n.left();
        const int32_t right = n.right();
        const double el = rayBoxEntry(o, d, boxLo(mesh, left), boxHi(mesh, left), limit);
        const double er = rayBoxEntry(o, d, boxLo(mesh, right), boxHi(mesh, right), limit);
        if (er > el)
        {
            if (std::isfinite(er))
                stack.push({right, er});
            if (std::isfinite(el))
                stack.push({left, el});
        }
        else
        {
            if (std::isfinite(el))
                stack.push({left, el});
            if (std::isfinite(er))
                stack.push({right, er});
        }
    }
    return slot < 0 ? kInfinity : nearest;
}

inline double rootDistance(double best2)
{
    return best2 < 0.0 ? 0.0 : std::sqrt(best2);
}

} // namespace

double closestPointQuery(const Mesh& mesh, Vec3 p, int64_t& slot)
{
    double best = kInfinity;
    NodeStack stack;
    stack.push({0, pointBoxDistance2(p, boxLo(mesh, 0), boxHi(mesh, 0))});

    while (!stack.empty())
    {
        const PendingNode pending = stack.pop();
        if (pending.key > best)
            continue;

        const NodeView n = node(mesh, pending.node);
        if (n.isLeaf())
        {
            const int32_t* ids = mesh.triangleIds + n.first();
            const int32_t count = n.count();
            for (int32_t k = 0; k < count; ++k)
            {
                const int64_t t = ids[k];
                const Triangle tri = triangle(mesh, t);
                const double s = pointTriangleDistance2(p, tri.v0, tri.v1, tri.v2);
                if (s < best || (s == best && (slot < 0 || t < slot)))
                {
                    best = s;
                    slot = t;
                }
            }
            continue;
        }

        const int32_t left = n.left();
        const int32_t right = n.right();
        const double bl = pointBoxDistance2(p, boxLo(mesh, left), boxHi(mesh, left));
        const double br = pointBoxDistance2(p, boxLo(mesh, right), boxHi(mesh, right));
        pushChildrenByDistance(stack, left, bl, right, br, best);
    }
    return rootDistance(best);
}

double rayHitQuery(const Mesh& mesh, Vec3 origin, Vec3 direction, double farLimit, int64_t& slot)
{
    return traceRay<false>(mesh, origin, direction, farLimit, nullptr, slot);
}

double segmentDistanceQuery(const Mesh& mesh, Vec3 a, Vec3 b, int64_t& slot)
{
    const Vec3 ab = b - a;
    const double length = std::sqrt(dot(ab, ab));
    if (length <= mesh.epsilon)
        return closestPointQuery(mesh, a, slot);

    // A crossing anywhere along the segment (beyond epsilon from A) makes the distance 0.
    const double invLength = 1.0 / length;
    const Vec3 dir = {ab.x * invLength, ab.y * invLength, ab.z * invLength};
    int64_t crossed = -1;
    if (std::isfinite(traceRay<false>(mesh, a, dir, length, nullptr, crossed)))
    {
        slot = crossed;
        return 0.0;
    }

    // The nearer end point bounds the search; then every triangle is measured against the
    // whole segment.
    int64_t slotA = -1;
    int64_t slotB = -1;
    const double dA = closestPointQuery(mesh, a, slotA);
    const double dB = closestPointQuery(mesh, b, slotB);
    const double dA2 = dA * dA;
    const double dB2 = dB * dB;
    double best = dB2 < dA2 ? dB2 : dA2;
    slot = dB >= dA ? slotA : slotB;

    NodeStack stack;
    stack.push({0, segmentBoxDistance2(a, b, boxLo(mesh, 0), boxHi(mesh, 0))});
    while (!stack.empty())
    {
        const PendingNode pending = stack.pop();
        if (pending.key > best)
            continue;

        const NodeView n = node(mesh, pending.node);
        if (n.isLeaf())
        {
            const int32_t* ids = mesh.triangleIds + n.first();
            const int32_t count = n.count();
            for (int32_t k = 0; k < count; ++k)
            {
                const int64_t t = ids[k];
                const Triangle tri = triangle(mesh, t);
                double x = pointTriangleDistance2(b, tri.v0, tri.v1, tri.v2);
                x = std::min(x, pointTriangleDistance2(a, tri.v0, tri.v1, tri.v2));
                x = std::min(x, segmentSegmentDistance2(a, b, tri.v2, tri.v0));
                x = std::min(x, segmentSegmentDistance2(a, b, tri.v1, tri.v2));
                x = std::min(x, segmentSegmentDistance2(a, b, tri.v0, tri.v1));
                if (x < best)
                {
                    best = x;
                    slot = t;
                }
            }
            continue;
        }

        const int32_t left = n.left();
        const int32_t right = n.right();
        const double bl = segmentBoxDistance2(a, b, boxLo(mesh, left), boxHi(mesh, left));
        const double br = segmentBoxDistance2(a, b, boxLo(mesh, right), boxHi(mesh, right));
        pushChildrenByDistance(stack, left, bl, right, br, best);
    }
    return rootDistance(best);
}

double insideQuery(const Mesh& mesh, Vec3 p, int64_t& slot)
{
    const double* lo = mesh.nodeMin;
    const double* hi = mesh.nodeMax;
    if (p.x < lo[0] || p.x > hi[0])
        return 0.0;
    if (p.y < lo[1] || p.y > hi[1])
        return 0.0;
    if (p.z < lo[2] || p.z > hi[2])
        return 0.0;

    // A fixed direction that no axis-aligned or diagonal edge of a typical mesh is parallel to.
    const double k = 1.0 / std::sqrt(1.4178819021463145);
    const Vec3 dir = {1.0 * k, 0.3713906763541037 * k, 0.529103834482 * k};
    HitList hits;
    traceRay<true>(mesh, p, dir, kInfinity, &hits, slot);
    std::sort(hits.begin(), hits.end());

    // Hits within 8 epsilon of the previous one belong to the same crossing (a shared edge or
    // vertex is hit by each of its triangles).
    const double mergeGap = 8.0 * mesh.epsilon;
    int64_t crossings = 0;
    double previous = -kInfinity;
    for (const double h : hits)
    {
        if (crossings == 0 || h - previous > mergeGap)
            ++crossings;
        previous = h;
    }
    return crossings % 2 == 1 ? 1.0 : 0.0;
}

} // namespace meshquery
