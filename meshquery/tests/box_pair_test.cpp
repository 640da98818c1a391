// The two-children box tests against the scalar box tests, bit for bit, on rays and boxes chosen
// to sit on the edges of the slab test: grazing contacts, axis-parallel and nearly parallel
// directions, tiny and huge components, far-away boxes, flat, inverted and non-finite boxes.
#include "box_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

using meshquery::BoxPairRows;
using meshquery::kInfinity;
using meshquery::LanePair;
using meshquery::RaySlabs;
using meshquery::Vec3;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// No order between lo and hi is required: the edge cases include a box with lo.z above hi.z and
// one with a NaN coordinate.
struct Box
{
    Vec3 lo;
    Vec3 hi;
};

// Compares representations, not values: 0.0 and -0.0 count as different, and a NaN equals a NaN
// with the same bits, which == would reject.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Seventeen significant digits identify a double exactly, so a failing case can be rebuilt from
// its message. A number takes at most 24 characters, so three with their punctuation need 78 and
// fit the buffer.
std::string describe(Vec3 v)
{
    char text[160];
    std::snprintf(text, sizeof text, "(%.17g, %.17g, %.17g)", v.x, v.y, v.z);
    return text;
}

// Checks the ray entries and both distances of the pair against the scalar tests; returns the
// number of lanes that differ.
int countMismatches(Vec3 o, Vec3 d, const Box& left, const Box& right, double farLimit)
{
    // Each box corner becomes a row of three consecutive doubles, the layout boxLo and boxHi read
    // from the mesh.
    const double lo[2][3] = {{left.lo.x, left.lo.y, left.lo.z}, {right.lo.x, right.lo.y, right.lo.z}};
    const double hi[2][3] = {{left.hi.x, left.hi.y, left.hi.z}, {right.hi.x, right.hi.y, right.hi.z}};
    const BoxPairRows rows{lo[0], hi[0], lo[1], hi[1]};
    const RaySlabs slabs = RaySlabs::make(o, d);
    const LanePair entry = meshquery::rayBoxPairEntry(slabs, rows, farLimit);
    // The segment runs from o to d, so d serves here as an end point rather than a direction. For
    // o (0.5, 0.5, -5) and d (0, 0, 1) the interval is (0, 0, -5) to (0.5, 0.5, 1). With a NaN in
    // d, std::min and std::max both return their first argument, the component of o, so the
    // argument order matters.
    const Vec3 sLo{std::min(o.x, d.x), std::min(o.y, d.y), std::min(o.z, d.z)};
    const Vec3 sHi{std::max(o.x, d.x), std::max(o.y, d.y), std::max(o.z, d.z)};
    // A point is passed as an interval whose two ends coincide.
    const LanePair point = meshquery::intervalBoxPairDistance2(o, o, rows);
    const LanePair segment = meshquery::intervalBoxPairDistance2(sLo, sHi, rows);

    int mismatches = 0;
    const Box* boxes[2] = {&left, &right};
    // Rows follow the order of expected and names below, and columns are the sides; a new test
    // must be added at the same position in all three.
    const double lanes[3][2] = {
        {entry.first, entry.second}, {point.first, point.second}, {segment.first, segment.second}};
    for (int side = 0; side < 2; ++side)
    {
        const Box& box = *boxes[side];
        const double expected[3] = {meshquery::rayBoxEntry(o, d, box.lo, box.hi, farLimit),
                                    meshquery::pointBoxDistance2(o, box.lo, box.hi),
                                    meshquery::segmentBoxDistance2(o, d, box.lo, box.hi)};
        const char* names[3] = {"ray entry", "point distance", "segment distance"};
        for (int k = 0; k < 3; ++k)
        {
            if (sameBits(lanes[k][side], expected[k]))
                continue;
            ++mismatches;
            // ADD_FAILURE does not end the test, so one call can report up to six differences.
            ADD_FAILURE() << names[k] << (side == 0 ? " (left)" : " (right)") << ": " << lanes[k][side]
                          << " instead of " << expected[k] << " for o " << describe(o) << " d " << describe(d)
                          << " box " << describe(box.lo) << " " << describe(box.hi) << " limit " << farLimit;
        }
    }
    return mismatches;
}

const Box kUnit{{0, 0, 0}, {1, 1, 1}};

TEST(BoxPairTest, AgreesWithTheScalarTestsOnEdgeCases)
{
    const double tiny = 1e-300;
    const double huge = 1e300;
    struct RayCase
    {
        const char* name;
        Vec3 o;
        Vec3 d;
        Box other;
        double farLimit;
    };
    // The first three cases place the limit around one entry: from z = -5 with direction 1 the
    // face z = 0 is reached at t = 5, and the limits are 10, 4 and 5. In "touching a corner only"
    // the x slab of kUnit gives t in [1, 2] and the y slab [0, 1], so they share just t = 1. The
    // subnormal case divides 2^-60 by 2^1000, giving 2^-1060, below the smallest normal double
    // 2^-1022.
    const std::vector<RayCase> cases = {
        {"straight hit", {0.5, 0.5, -5}, {0, 0, 1}, kUnit, 10},
        {"far limit short of the box", {0.5, 0.5, -5}, {0, 0, 1}, kUnit, 4},
        {"far limit exactly at the entry", {0.5, 0.5, -5}, {0, 0, 1}, kUnit, 5},
        {"parallel outside the slab", {0, 2, 0}, {1, 0, 0}, kUnit, 10},
        {"parallel on the slab's face", {-1, 1, 0.5}, {1, 0, 0}, kUnit, 10},
        {"grazing an edge", {-1, 1, 0}, {1, 0, 0}, kUnit, kInfinity},
        {"grazing a corner diagonally", {-1, -1, -1}, {1, 1, 1}, {{1, 1, 1}, {2, 2, 2}}, kInfinity},
        {"touching a corner only", {-1, 0, 0}, {1, 1, 0}, {{0, 1, 0}, {1, 2, 0}}, kInfinity},
        {"component just below the parallel limit", {-1, 0.5, 0.5}, {1, 9.99e-16, 0}, kUnit, kInfinity},
        {"component exactly at the parallel limit", {-1, 0.5, 0.5}, {1, 1e-15, 0}, kUnit, kInfinity},
        {"component just above the parallel limit", {-1, 2, 0.5}, {1, 1.0000001e-15, 0}, kUnit, kInfinity},
        {"all components parallel, inside", {0.5, 0.5, 0.5}, {0, 1e-16, -1e-16}, kUnit, 1},
        {"all components parallel, negative limit", {0.5, 0.5, 0.5}, {0, 0, 0}, kUnit, -1},
        {"origin inside, negative limit", {0.5, 0.5, 0.5}, {1, 1, 1}, kUnit, -1},
        {"origin on a face", {1, 0.5, 0.5}, {1, 0, 0}, kUnit, kInfinity},
        {"box behind the origin", {0.5, 0.5, 5}, {0, 0, 1}, kUnit, kInfinity},
        {"tiny box far away", {0, 0, 0}, {1, 1e-3, 1e-7}, {{1e6, 0, 0}, {1e6 + 1e-9, 1e3, 1}}, kInfinity},
        {"tiny components", {tiny, tiny, tiny}, {tiny, 3 * tiny, 1}, {{0, 0, 0}, {5 * tiny, 5 * tiny, 1}}, 1},
        {"huge components", {-huge, 0, 0}, {huge, 1, 1}, {{0, 0, 0}, {huge, huge, huge}}, kInfinity},
        {"direction of 2^1001", {-1, 0.5, 0.5}, {0x1p1001, 1, 1}, kUnit, kInfinity},
        {"huge box coordinates",
         {0, 0, 0},
         {1, 1, 1},
         {{1.7e308, 1.7e308, 1.7e308}, {1.79e308, 1.79e308, 1.79e308}},
         kInfinity},
        {"box reaching infinity",
         {0, 0, 0},
         {1, 0.5, 0.25},
         {{1, -kInfinity, 0}, {kInfinity, kInfinity, 1}},
         kInfinity},
        {"quotients in the subnormal range",
         {0, 0, 0},
         {0x1p1000, 0x1p1000, 0x1p1000},
         {{0x1p-60, 0x1p-60, 0x1p-60}, {1, 1, 1}},
         kInfinity},
        {"flat box", {0.5, 0.5, -1}, {0, 0, 1}, {{0, 0, 0.5}, {1, 1, 0.5}}, kInfinity},
        {"inverted box", {0.5, 0.5, -1}, {0, 0, 1}, {{0, 0, 1}, {1, 1, 0}}, kInfinity},
        {"NaN box", {0.5, 0.5, -1}, {0, 0, 1}, {{kNaN, 0, 0}, {1, 1, 1}}, kInfinity},
        {"NaN direction", {0.5, 0.5, -1}, {kNaN, 0, 1}, kUnit, kInfinity},
        {"NaN limit", {0.5, 0.5, -1}, {0, 0, 1}, kUnit, kNaN},
        {"infinite origin", {-kInfinity, 0.5, 0.5}, {1, 0, 0}, kUnit, kInfinity},
        {"negative zero direction", {0.5, 0.5, -1}, {-0.0, -0.0, 1}, kUnit, kInfinity},
    };
    for (const RayCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both orders are run so that each box passes through both lanes. The returned count can
        // be ignored because each difference has already been recorded as a failure.
        countMismatches(c.o, c.d, kUnit, c.other, c.farLimit);
        countMismatches(c.o, c.d, c.other, kUnit, c.farLimit);
    }
}

// Rays aimed at box corners and edges, whose entry and exit differ by a few units in the last
// place. Box planes and origins are drawn from a few scales.
TEST(BoxPairTest, AgreesWithTheScalarTestsOnGrazingRandomRays)
{
    // The fixed seed makes a failing trial repeatable with the same standard library; the
    // distribution's algorithm may differ between libraries.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // At the outer scales squared lengths leave the range of a double: 1e-400 becomes 0 and 1e400
    // becomes infinity.
    const double scales[] = {1e-200, 1e-9, 1.0, 1e9, 1e200};
    int mismatches = 0;
    // The bound is checked between trials, so the count can end as high as 25: 19 before the last
    // trial plus its six.
    for (int trial = 0; trial < 200000 && mismatches < 20; ++trial)
    {
        // The choices made from trial have periods 5, 8, 11, 13 and 3, which share no factor, so
        // every combination occurs once in each 17160 consecutive trials.
        const double scale = scales[trial % 5];
        Box boxes[2];
        for (Box& box : boxes)
        {
            const double c[3] = {unit(random), unit(random), unit(random)};
            // Half extents are made non-negative, which keeps lo from exceeding hi in these boxes.
            const double h[3] = {std::fabs(unit(random)), std::fabs(unit(random)), std::fabs(unit(random))};
            box.lo = {scale * (c[0] - h[0]), scale * (c[1] - h[1]), scale * (c[2] - h[2])};
            box.hi = {scale * (c[0] + h[0]), scale * (c[1] + h[1]), scale * (c[2] + h[2])};
        }
        const Vec3 o{scale * 4 * unit(random), scale * 4 * unit(random), scale * 4 * unit(random)};
        // Aim at a corner of the first box, nudged by a few units in the last place.
        const Box& target = boxes[0];
        // The three low bits of trial pick one of the eight corners; trial 5 (binary 101) takes
        // lo.x, hi.y and lo.z.
        Vec3 aim{(trial & 1) ? target.lo.x : target.hi.x, (trial & 2) ? target.lo.y : target.hi.y,
                 (trial & 4) ? target.lo.z : target.hi.z};
        const int nudge = static_cast<int>(random() % 7) - 3;
        aim.x = std::nextafter(aim.x, nudge < 0 ? -kInfinity : kInfinity);
        // The direction is left unnormalized, so the ray reaches the aimed corner at about t = 1,
        // where two of the far limits below lie.
        Vec3 d = aim - o;
        if (trial % 11 == 0)
            d.y = 0.0; // axis-parallel in one slab
        // Dividing by scale brings the components to about 1e-280 whatever the scale. At scale
        // 1e200 the factor itself underflows to 0, and d becomes a zero vector.
        if (trial % 13 == 0)
            d = (1e-280 / scale) * d; // tiny components
        const double limits[] = {kInfinity, 1.0, 0.999999999999999};
        mismatches += countMismatches(o, d, boxes[0], boxes[1], limits[trial % 3]);
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
