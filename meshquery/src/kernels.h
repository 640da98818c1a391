// The four query kernels: closest point (mode 0), ray hit (mode 1), segment distance (mode 2)
// and inside test (mode 3).
//
// All of them walk the hierarchy from the root with an explicit stack, nearer children pushed
// last so that they are visited first, and prune subtrees against the best result so far both
// when pushing and when popping. A walk advances in short stages (pop a node, test its children,
// read a leaf's entries, test its triangles); each stage ends by prefetching the rows the next
// stage reads. A thread keeps several queries in flight and advances them in turn, so their
// memory loads overlap. Each query still performs exactly the same operations in the same order
// as when run alone, so results do not depend on the interleaving.
#pragma once

#include "box_pair.h"
#include "mesh.h"
#include "point_triangle_pair.h"
#include "ray_triangle_pair.h"

#include <algorithm>
#include <cmath>

namespace meshquery
{

// A walk's pruning and ordering rules. Squared distances are carried through the walk; the
// square root is taken once at the end, a negative value counting as 0.
inline double rootDistance(double best2)
{
    return best2 < 0.0 ? 0.0 : std::sqrt(best2);
}

inline BoxPairRows childBoxRows(const Mesh& mesh, int32_t left, int32_t right)
{
    return {mesh.nodeMin + 3 * static_cast<int64_t>(left), mesh.nodeMax + 3 * static_cast<int64_t>(left),
            mesh.nodeMin + 3 * static_cast<int64_t>(right), mesh.nodeMax + 3 * static_cast<int64_t>(right)};
}

// Pushes the children whose squared box distance does not exceed best, the nearer one last so
// that it is visited first; on equal distances the right child is visited first.
inline void pushNearerLast(const Mesh& mesh, NodeStack& stack, int32_t left, double bl, int32_t right,
                           double br, double best)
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
    prefetchNode(mesh, left);
    prefetchNode(mesh, right);
}

// Mode 0: nearest triangle to p. Ties go to the smaller triangle number; subtrees at exactly
// the best distance are still visited.
struct ClosestPointRules
{
    Vec3 p;
    double best;
    int64_t slot;

    double rootKey(const Mesh& mesh) const { return pointBoxDistance2(p, boxLo(mesh, 0), boxHi(mesh, 0)); }

    bool acceptsRoot(double key) const { return visits(key); }

    bool visits(double key) const { return !(key > best); }

    void pushChildren(const Mesh& mesh, NodeStack& stack, int32_t left, int32_t right) const
    {
        const LanePair b = intervalBoxPairDistance2(p, p, childBoxRows(mesh, left, right));
        pushNearerLast(mesh, stack, left, b.first, right, b.second, best);
    }

    // Triangles are measured two at a time and then accepted one after the other, in order.
    void visitLeaf(const Mesh& mesh, const int32_t* ids, int32_t count)
    {
        int32_t k = 0;
        for (; k + 1 < count; k += 2)
        {
            const LanePair s =
                pointTrianglePairDistance2(p, triangleAt(mesh, ids[k]), triangleAt(mesh, ids[k + 1]));
            accept(ids[k], s.first);
            accept(ids[k + 1], s.second);
        }
        if (k < count)
        {
            const Triangle tri = triangleAt(mesh, ids[k]);
            accept(ids[k], pointTriangleDistance2(p, tri.v0, tri.v1, tri.v2));
        }
    }

    void accept(int32_t t, double s)
    {
        if (s < best || (s == best && (slot < 0 || t < slot)))
        {
            best = s;
            slot = t;
        }
    }
};

// The ray o + t d, nearest hit with epsilon < t <= farLimit. With kCollectHits every such hit is
// appended to the hit list and the far limit never shrinks; otherwise subtrees entered beyond
// the nearest hit so far are skipped. Among hits at exactly the same t the first one met wins.
//
// A box's entry parameter depends on the far limit only through the final check entry > limit,
// made whenever some direction component is not parallel (not below 1e-15). The limit only
// drops during a walk, so the entry found when a node was pushed is checked against the current
// limit when it is popped, instead of repeating the slab test.
template <bool kCollectHits> struct RayRules
{
    Vec3 o;
    Vec3 d;
    RaySlabs slabs;
    double farLimit;
    double nearest;
    int64_t slot;
    HitList* hits;

    static RayRules make(Vec3 origin, Vec3 direction, double farLimit, HitList* hits)
    {
        return {origin, direction, RaySlabs::make(origin, direction), farLimit, farLimit, -1, hits};
    }

    double limit() const { return kCollectHits ? farLimit : nearest; }

    double rootKey(const Mesh& mesh) const
    {
        return rayBoxEntry(o, d, boxLo(mesh, 0), boxHi(mesh, 0), farLimit);
    }

    // The root's slab test runs with the starting limit; a miss is +infinity.
    bool acceptsRoot(double key) const { return std::isfinite(key); }

    bool visits(double key) const { return !(slabs.anyCrossing && key > limit()); }

    void pushChildren(const Mesh& mesh, NodeStack& stack, int32_t left, int32_t right) const
    {
        const LanePair entry = rayBoxPairEntry(slabs, childBoxRows(mesh, left, right), limit());
        const double el = entry.first;
        const double er = entry.second;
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
        prefetchNode(mesh, left);
        prefetchNode(mesh, right);
    }

    // Triangles are tested two at a time; each is then accepted in leaf order against the limit
    // as it stands after the one before.
    void visitLeaf(const Mesh& mesh, const int32_t* ids, int32_t count)
    {
        int32_t k = 0;
        for (; k + 1 < count; k += 2)
        {
            const RayTrianglePairCandidates c = rayTrianglePairCandidates(
                o, d, triangleAt(mesh, ids[k]), triangleAt(mesh, ids[k + 1]), mesh.epsilon);
            accept(ids[k], pairHit(c, 0, limit()));
            accept(ids[k + 1], pairHit(c, 1, limit()));
        }
        if (k < count)
        {
            const Triangle tri = triangleAt(mesh, ids[k]);
            accept(ids[k], rayTriangleHit(o, d, tri.v0, tri.v1, tri.v2, limit(), mesh.epsilon));
        }
    }

    void accept(int32_t t, double h)
    {
        if (!std::isfinite(h))
            return;
        if constexpr (kCollectHits)
            hits->push(h);
        if (nearest > h || slot < 0)
        {
            nearest = h;
            slot = t;
        }
    }

    double result() const { return slot < 0 ? kInfinity : nearest; }
};

// Mode 2 after the crossing test and the end points: every triangle measured against the whole
// segment AB; only a strictly smaller distance replaces the candidate.
struct SegmentRules
{
    Vec3 a;
    Vec3 b;
    double best;
    int64_t slot;
    Vec3 sLo; // the segment's bounding box, which the box tests measure
    Vec3 sHi;

    static SegmentRules make(Vec3 a, Vec3 b, double best, int64_t slot)
    {
        return {a,
                b,
                best,
                slot,
                {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
    }

    double rootKey(const Mesh& mesh) const
    {
        return segmentBoxDistance2(a, b, boxLo(mesh, 0), boxHi(mesh, 0));
    }

    bool acceptsRoot(double key) const { return visits(key); }

    bool visits(double key) const { return !(key > best); }

    void pushChildren(const Mesh& mesh, NodeStack& stack, int32_t left, int32_t right) const
    {
        const LanePair g = intervalBoxPairDistance2(sLo, sHi, childBoxRows(mesh, left, right));
        pushNearerLast(mesh, stack, left, g.first, right, g.second, best);
    }

    void visitLeaf(const Mesh& mesh, const int32_t* ids, int32_t count)
    {
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t t = ids[k];
            const Triangle tri = triangleAt(mesh, t);
            const LanePair ends = pointPairTriangleDistance2(b, a, tri);
            double x = std::min(ends.first, ends.second);
            x = std::min(x, segmentSegmentDistance2(a, b, tri.v2, tri.v0));
            x = std::min(x, segmentSegmentDistance2(a, b, tri.v1, tri.v2));
            x = std::min(x, segmentSegmentDistance2(a, b, tri.v0, tri.v1));
            if (x < best)
            {
                best = x;
                slot = t;
            }
        }
    }
};

// One walk over the hierarchy, advanced a stage at a time.
template <class Rules> class Walk
{
  public:
    Rules rules;

    // Begins at the root, unless the rules reject the root's key (then the walk is already over).
    void start(const Mesh& mesh, NodeStack& stack)
    {
        stack.clear();
        const double key = rules.rootKey(mesh);
        if (rules.acceptsRoot(key))
            stack.push({0, key});
        prefetchNode(mesh, 0);
        stage_ = Stage::Pop;
    }

    // Runs one stage; returns true once the walk is complete.
    bool advance(const Mesh& mesh, NodeStack& stack)
    {
        switch (stage_)
        {
        case Stage::Pop:
            return popNode(mesh, stack);
        case Stage::Inner:
            rules.pushChildren(mesh, stack, left_, right_);
            stage_ = Stage::Pop;
            return false;
        case Stage::LeafEntries:
            prefetchTriangles(mesh, mesh.triangleIds + first_, count_);
            stage_ = Stage::LeafTriangles;
            return false;
        case Stage::LeafTriangles:
            rules.visitLeaf(mesh, mesh.triangleIds + first_, count_);
            stage_ = Stage::Pop;
            return false;
        }
        return true;
    }

  private:
    enum class Stage : uint8_t
    {
        Pop,
        Inner,
        LeafEntries,
        LeafTriangles
    };

    // Pops nodes until one survives the pruning test, then asks for its children's boxes or its
    // leaf entries. Leaves without entries are passed over.
    bool popNode(const Mesh& mesh, NodeStack& stack)
    {
        for (;;)
        {
            if (stack.empty())
                return true;
            const PendingNode pending = stack.pop();
            if (!rules.visits(pending.key))
                continue;
            const int32_t* record = nodeRecord(mesh, pending.node);
            if (record[0] >= 0)
            {
                left_ = record[0];
                right_ = record[1];
                prefetchBox(mesh, left_);
                prefetchBox(mesh, right_);
                stage_ = Stage::Inner;
                return false;
            }
            if (record[3] > 0)
            {
                first_ = record[2];
                count_ = record[3];
                prefetch(mesh.triangleIds + first_);
                stage_ = Stage::LeafEntries;
                return false;
            }
        }
    }

    Stage stage_ = Stage::Pop;
    int32_t left_ = 0;
    int32_t right_ = 0;
    int64_t first_ = 0;
    int32_t count_ = 0;
};

// The four kernels. Each is started with one query's inputs, advanced until it reports
// completion, and then gives the query's result value and triangle number (-1 for none).

class ClosestPointKernel
{
  public:
    void start(const Mesh& mesh, Vec3 p)
    {
        walk_.rules = {p, kInfinity, -1};
        walk_.start(mesh, stack_);
    }
    bool advance(const Mesh& mesh) { return walk_.advance(mesh, stack_); }
    double value() const { return rootDistance(walk_.rules.best); }
    int64_t slot() const { return walk_.rules.slot; }

  private:
    NodeStack stack_;
    Walk<ClosestPointRules> walk_;
};

class RayHitKernel
{
  public:
    void start(const Mesh& mesh, Vec3 origin, Vec3 direction, double farLimit)
    {
        walk_.rules = RayRules<false>::make(origin, direction, farLimit, nullptr);
        walk_.start(mesh, stack_);
    }
    bool advance(const Mesh& mesh) { return walk_.advance(mesh, stack_); }
    double value() const { return walk_.rules.result(); }
    int64_t slot() const { return walk_.rules.slot; }

  private:
    NodeStack stack_;
    Walk<RayRules<false>> walk_;
};

// Segment AB: a segment no longer than epsilon is its start point. Otherwise a ray from A
// towards B, limited to the segment's length, finds a crossing (distance 0, the nearest crossed
// triangle); without one, the nearer end point's distance bounds a walk that measures every
// candidate triangle against the whole segment.
class SegmentDistanceKernel
{
  public:
    void start(const Mesh& mesh, Vec3 a, Vec3 b)
    {
        a_ = a;
        b_ = b;
        const Vec3 ab = b - a;
        const double length = std::sqrt(dot(ab, ab));
        if (length <= mesh.epsilon)
        {
            startClosest(mesh, a);
            phase_ = Phase::ShortSegment;
            return;
        }
        const double invLength = 1.0 / length;
        const Vec3 dir{ab.x * invLength, ab.y * invLength, ab.z * invLength};
        crossing_.rules = RayRules<false>::make(a, dir, length, nullptr);
        crossing_.start(mesh, stack_);
        phase_ = Phase::Crossing;
    }

    bool advance(const Mesh& mesh)
    {
        switch (phase_)
        {
        case Phase::ShortSegment:
            if (!closest_.advance(mesh, stack_))
                return false;
            finish(rootDistance(closest_.rules.best), closest_.rules.slot);
            return true;
        case Phase::Crossing:
            if (!crossing_.advance(mesh, stack_))
                return false;
            if (std::isfinite(crossing_.rules.result()))
            {
                finish(0.0, crossing_.rules.slot);
                return true;
            }
            startClosest(mesh, a_);
            phase_ = Phase::EndA;
            return false;
        case Phase::EndA:
            if (!closest_.advance(mesh, stack_))
                return false;
            distanceA_ = rootDistance(closest_.rules.best);
            slotA_ = closest_.rules.slot;
            startClosest(mesh, b_);
            phase_ = Phase::EndB;
            return false;
        case Phase::EndB:
            if (!closest_.advance(mesh, stack_))
                return false;
            startSegmentWalk(mesh, rootDistance(closest_.rules.best), closest_.rules.slot);
            phase_ = Phase::Segment;
            return false;
        case Phase::Segment:
            if (!segment_.advance(mesh, stack_))
                return false;
            finish(rootDistance(segment_.rules.best), segment_.rules.slot);
            return true;
        }
        return true;
    }

    double value() const { return value_; }
    int64_t slot() const { return slot_; }

  private:
    enum class Phase : uint8_t
    {
        ShortSegment,
        Crossing,
        EndA,
        EndB,
        Segment
    };

    void startClosest(const Mesh& mesh, Vec3 p)
    {
        closest_.rules = {p, kInfinity, -1};
        closest_.start(mesh, stack_);
    }

    // The nearer end point (A on equal distances) gives the starting best and triangle.
    void startSegmentWalk(const Mesh& mesh, double distanceB, int64_t slotB)
    {
        const double a2 = distanceA_ * distanceA_;
        const double b2 = distanceB * distanceB;
        segment_.rules =
            SegmentRules::make(a_, b_, b2 < a2 ? b2 : a2, distanceB >= distanceA_ ? slotA_ : slotB);
        segment_.start(mesh, stack_);
    }

    void finish(double value, int64_t slot)
    {
        value_ = value;
        slot_ = slot;
    }

    NodeStack stack_;
    Walk<RayRules<false>> crossing_;
    Walk<ClosestPointRules> closest_;
    Walk<SegmentRules> segment_;
    Phase phase_ = Phase::ShortSegment;
    Vec3 a_{};
    Vec3 b_{};
    double distanceA_ = 0.0;
    int64_t slotA_ = -1;
    double value_ = 0.0;
    int64_t slot_ = -1;
};

// Inside test by crossing parity along one fixed direction. Points outside the root box (its
// surface counts as inside) are outside without any walk.
class InsideKernel
{
  public:
    void start(const Mesh& mesh, Vec3 p)
    {
        outsideRoot_ = isOutsideRootBox(mesh, p);
        if (outsideRoot_)
            return;
        // A direction that no axis-aligned or diagonal edge of a typical mesh is parallel to.
        const double k = 1.0 / std::sqrt(1.4178819021463145);
        const Vec3 dir{1.0 * k, 0.3713906763541037 * k, 0.529103834482 * k};
        hits_.clear();
        walk_.rules = RayRules<true>::make(p, dir, kInfinity, &hits_);
        walk_.start(mesh, stack_);
    }

    bool advance(const Mesh& mesh)
    {
        if (outsideRoot_)
        {
            value_ = 0.0;
            return true;
        }
        if (!walk_.advance(mesh, stack_))
            return false;
        value_ = crossingCount(mesh.epsilon) % 2 == 1 ? 1.0 : 0.0;
        return true;
    }

    double value() const { return value_; }
    int64_t slot() const { return outsideRoot_ ? -1 : walk_.rules.slot; }

  private:
    static bool isOutsideRootBox(const Mesh& mesh, Vec3 p)
    {
        const double* lo = mesh.nodeMin;
        const double* hi = mesh.nodeMax;
        return p.x < lo[0] || p.x > hi[0] || p.y < lo[1] || p.y > hi[1] || p.z < lo[2] || p.z > hi[2];
    }

    // Hits within 8 epsilon of the previous one belong to the same crossing (a ray through a
    // shared edge or vertex hits each of its triangles), however long the run.
    int64_t crossingCount(double epsilon)
    {
        std::sort(hits_.begin(), hits_.end());
        const double mergeGap = 8.0 * epsilon;
        int64_t crossings = 0;
        double previous = -kInfinity;
        for (const double h : hits_)
        {
            if (crossings == 0 || h - previous > mergeGap)
                ++crossings;
            previous = h;
        }
        return crossings;
    }

    NodeStack stack_;
    HitList hits_;
    Walk<RayRules<true>> walk_;
    bool outsideRoot_ = false;
    double value_ = 0.0;
};

} // namespace meshquery
