// The seven geometric tests as pure functions, case by case.
#include "geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using meshquery::kInfinity;
using meshquery::Vec3;

// The call in got runs while the table is being built, so the functions under test have finished
// for the whole table before the first comparison.
struct Case
{
    const char* name;
    double got;
    double expected;
};

// The comparison is exact, without a tolerance, so the inputs are picked to give results that
// doubles hold exactly. Infinity equals itself and passes as an expected value, while a NaN result
// fails against whatever is expected. EXPECT_EQ does not stop the loop, so one run reports each
// failing row by name.
void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

// The unit box and, below it, a right triangle in z = 0 that runs counterclockwise seen from +z.
const Vec3 kLo{0, 0, 0};
const Vec3 kHi{1, 1, 1};
const Vec3 kV0{0, 0, 0};
const Vec3 kV1{1, 0, 0};
const Vec3 kV2{0, 1, 0};

// Results are squared distances: the point (2, 3, 1) exceeds the box by 1 in x and 2 in y, which
// gives 1 + 4 = 5. A box whose minimum exceeds its maximum on a single axis is already empty and
// must answer infinity, so that a search limit rejects it.
TEST(GeometryTest, PointToBox)
{
    using meshquery::pointBoxDistance2;
    expectCases({
        {"inside", pointBoxDistance2({0.5, 0.2, 0.9}, kLo, kHi), 0.0},
        {"on a face", pointBoxDistance2({1.0, 0.5, 0.5}, kLo, kHi), 0.0},
        {"outside on three axes", pointBoxDistance2({2, 3, 1}, kLo, kHi), 5.0},
        {"below the minimum", pointBoxDistance2({-2, 0.5, -1}, kLo, kHi), 5.0},
        {"inverted x", pointBoxDistance2({0.5, 0.5, 0.5}, {1, 0, 0}, {0, 1, 1}), kInfinity},
        {"inverted z only", pointBoxDistance2({0.5, 0.5, 0.5}, {0, 0, 1}, {1, 1, 0}), kInfinity},
    });
}

// The function compares the segment's bounding box with the box, so its result is a lower bound
// and not the true distance. In the first row the segment keeps x + y = 2.6 while the box ends at
// x + y = 2, yet the answer is 0 because the bounds overlap. A bound that is too small costs an
// extra visit; one that is too large would lose triangles.
TEST(GeometryTest, SegmentToBox)
{
    using meshquery::segmentBoxDistance2;
    expectCases({
        {"passes beside the box, bounding boxes overlap",
         segmentBoxDistance2({0.6, 2, 0.5}, {2, 0.6, 0.5}, kLo, kHi), 0.0},
        {"end points in either order", segmentBoxDistance2({4, 0.5, 0.5}, {3, 0.5, 0.5}, kLo, kHi), 4.0},
        {"apart on two axes", segmentBoxDistance2({2, 3, 0.5}, {5, 6, 0.5}, kLo, kHi), 5.0},
        {"inverted box", segmentBoxDistance2({0, 0, 0}, {1, 1, 1}, {0, 2, 0}, {1, 1, 1}), kInfinity},
    });
}

// The result is the ray parameter at entry, not a length: from y = 3 with direction -2 the face y
// = 1 is reached at 1.0. The far limit is inclusive, and an origin inside the box gives 0.
TEST(GeometryTest, RayBoxEntry)
{
    using meshquery::rayBoxEntry;
    // The two rows around 1e-15 start on the face y = 1. Taken as parallel, the ray stays in the y
    // slab and enters at x = 0 after 1.0. Once the y component clips, the ray leaves the y slab at
    // 0, before it reaches the x slab at 1, so the interval is empty.
    expectCases({
        {"enters within the far limit", rayBoxEntry({0, 0, -5}, {0, 0, 1}, kLo, kHi, 10), 5.0},
        {"box beyond the far limit", rayBoxEntry({0, 0, -5}, {0, 0, 1}, kLo, kHi, 4), kInfinity},
        {"entry exactly at the far limit", rayBoxEntry({0, 0, -5}, {0, 0, 1}, kLo, kHi, 5), 5.0},
        {"parallel to the y slab and outside it", rayBoxEntry({0, 2, 0}, {1, 0, 0}, kLo, kHi, kInfinity),
         kInfinity},
        {"parallel inside the slab, on its face", rayBoxEntry({-1, 1, 0.5}, {1, 0, 0}, kLo, kHi, kInfinity),
         1.0},
        {"component below 1e-15 counts as parallel (no slab clip at y = hi)",
         rayBoxEntry({-1, 1, 0.5}, {1, 1e-16, 0}, kLo, kHi, kInfinity), 1.0},
        {"component of 1e-15 clips", rayBoxEntry({-1, 1, 0.5}, {1, 1e-15, 0}, kLo, kHi, kInfinity),
         kInfinity},
        {"origin inside", rayBoxEntry({0.5, 0.5, 0.5}, {0.3, -1, 2}, kLo, kHi, 1), 0.0},
        {"box behind the origin", rayBoxEntry({0.5, 0.5, 5}, {0, 0, 1}, kLo, kHi, kInfinity), kInfinity},
        {"touching an edge enters", rayBoxEntry({0, -1, 0.5}, {1, 1, 0}, kLo, kHi, kInfinity), 1.0},
        {"negative direction", rayBoxEntry({0.5, 3, 0.5}, {0, -2, 0}, kLo, kHi, kInfinity), 1.0},
        {"inverted box", rayBoxEntry({0.5, 0.5, -1}, {0, 0, 1}, {0, 0, 0}, {1, 1, -1}, kInfinity), kInfinity},
    });
}

// A segment of length zero has no direction to project on, so the distance to its single point is
// expected: 0 + 1 + 4 = 5. Beyond either end the projection is clamped to that end.
TEST(GeometryTest, PointToSegment)
{
    using meshquery::pointSegmentDistance2;
    expectCases({
        {"zero-length segment", pointSegmentDistance2({1, 2, 3}, {1, 1, 1}, {1, 1, 1}), 5.0},
        {"projection inside", pointSegmentDistance2({0.5, 1, 0}, {0, 0, 0}, {1, 0, 0}), 1.0},
        {"beyond the end", pointSegmentDistance2({2, 1, 0}, {0, 0, 0}, {1, 0, 0}), 2.0},
        {"before the start", pointSegmentDistance2({-3, 0, 4}, {0, 0, 0}, {1, 0, 0}), 25.0},
    });
}

// Parallel and zero-length segments have no unique pair of closest points, so a formula that
// divides by the determinant needs a separate path for them. The collinear row leaves a gap of 2,
// squared 4.
TEST(GeometryTest, SegmentToSegment)
{
    using meshquery::segmentSegmentDistance2;
    expectCases({
        {"parallel one unit apart", segmentSegmentDistance2({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}), 1.0},
        {"crossing", segmentSegmentDistance2({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}), 0.0},
        {"skew, interior closest points",
         segmentSegmentDistance2({0, 0, 0}, {1, 0, 0}, {0.5, -1, 1}, {0.5, 1, 1}), 1.0},
        {"closest at two end points", segmentSegmentDistance2({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}),
         2.0},
        {"first segment is a point", segmentSegmentDistance2({0, 0, 2}, {0, 0, 2}, {-1, 0, 0}, {1, 0, 0}),
         4.0},
        {"second segment is a point", segmentSegmentDistance2({-1, 0, 0}, {1, 0, 0}, {0, 3, 0}, {0, 3, 0}),
         9.0},
        {"both are points", segmentSegmentDistance2({0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {0, 2, 0}), 4.0},
        {"collinear, disjoint", segmentSegmentDistance2({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}), 4.0},
    });
}

// Swapping two vertices flips the normal but must not change the distance. Without area there is
// no face to project on, and the edges decide: the collinear triangle acts as the segment from x =
// 0 to x = 2, one unit from (1, 1, 0).
TEST(GeometryTest, PointToTriangle)
{
    using meshquery::pointTriangleDistance2;
    expectCases({
        {"above the face", pointTriangleDistance2({0.25, 0.25, 2}, kV0, kV1, kV2), 4.0},
        {"below the face", pointTriangleDistance2({0.25, 0.25, -2}, kV0, kV1, kV2), 4.0},
        {"nearest a vertex", pointTriangleDistance2({2, 0, 0}, kV0, kV1, kV2), 1.0},
        {"nearest an edge", pointTriangleDistance2({0.5, -1, 1}, kV0, kV1, kV2), 2.0},
        {"on the face", pointTriangleDistance2({0.2, 0.3, 0}, kV0, kV1, kV2), 0.0},
        {"either winding", pointTriangleDistance2({0.25, 0.25, 2}, kV0, kV2, kV1), 4.0},
        {"zero area uses its edges", pointTriangleDistance2({1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 1.0},
        {"all vertices equal", pointTriangleDistance2({1, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}), 9.0},
    });
}

// The last two arguments are the far limit and then the near limit. A hit counts when it is
// greater than the near limit and at most the far limit, and it is measured in multiples of the
// direction, so a direction of length 2 halves it.
TEST(GeometryTest, RayTriangle)
{
    using meshquery::rayTriangleHit;
    const Vec3 o{0.25, 0.25, 1};
    const Vec3 down{0, 0, -1};
    // The in-plane row uses a near limit of -10, so the limits cannot be what rejects it. The edge
    // rows fix the tolerance from both sides: 1e-13 outside still hits, which keeps rays from
    // slipping between neighbouring triangles, and 1e-9 outside misses.
    expectCases({
        {"hit", rayTriangleHit(o, down, kV0, kV1, kV2, 10, 0), 1.0},
        {"other winding", rayTriangleHit(o, down, kV0, kV2, kV1, 10, 0), 1.0},
        {"from below", rayTriangleHit({0.25, 0.25, -1}, {0, 0, 1}, kV0, kV1, kV2, 10, 0), 1.0},
        {"hit at the near limit is ignored", rayTriangleHit(o, down, kV0, kV1, kV2, 10, 1), kInfinity},
        {"hit exactly at the far limit counts", rayTriangleHit(o, down, kV0, kV1, kV2, 1, 0), 1.0},
        {"beyond the far limit", rayTriangleHit(o, down, kV0, kV1, kV2, std::nextafter(1.0, 0.0), 0),
         kInfinity},
        {"behind the origin", rayTriangleHit(o, {0, 0, 1}, kV0, kV1, kV2, 10, 0), kInfinity},
        {"in the triangle's plane", rayTriangleHit({-1, 0.25, 0}, {1, 0, 0}, kV0, kV1, kV2, 10, -10),
         kInfinity},
        {"direction of length 2", rayTriangleHit(o, {0, 0, -2}, kV0, kV1, kV2, 10, 0), 0.5},
        {"outside an edge", rayTriangleHit({-1e-9, 0.5, 1}, down, kV0, kV1, kV2, 10, 0), kInfinity},
        {"a hair outside an edge", rayTriangleHit({-1e-13, 0.5, 1}, down, kV0, kV1, kV2, 10, 0), 1.0},
        {"through a vertex", rayTriangleHit({1, 0, 1}, down, kV0, kV1, kV2, 10, 0), 1.0},
        {"degenerate triangle", rayTriangleHit(o, down, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 10, 0), kInfinity},
    });
}

} // namespace
