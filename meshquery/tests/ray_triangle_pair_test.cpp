// The two-lane ray-triangle test against the scalar test, bit for bit, for several far limits:
// hits through shared edges and vertices, rays in the triangle's plane, degenerate triangles,
// near and far limits at the hit, tiny and huge coordinates, non-finite values.
#include "ray_triangle_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

using meshquery::Triangle;
using meshquery::Vec3;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Computes the two-lane candidates once, without a far limit, and then applies each limit through
// pairHit; the scalar test gets the same limit up front. Each difference is also reported with
// ADD_FAILURE, so a caller may ignore the returned count.
int countMismatches(Vec3 o, Vec3 d, const Triangle& a, const Triangle& b, double nearLimit)
{
    const meshquery::RayTrianglePairCandidates c =
        meshquery::rayTrianglePairCandidates(o, d, a, b, nearLimit);
    int mismatches = 0;
    const Triangle* triangles[2] = {&a, &b};
    for (int k = 0; k < 2; ++k)
    {
        const Triangle& t = *triangles[k];
        const double unlimited = meshquery::rayTriangleHit(o, d, t.v0, t.v1, t.v2, kInf, nearLimit);
        // The unlimited result and the double just below it probe both sides of the far limit's
        // boundary. When that result is +infinity, the double below it is the largest finite one.
        const double limits[] = {kInf, 1.0, unlimited, std::nextafter(unlimited, -kInf), -1.0, kNaN};
        for (const double farLimit : limits)
        {
            const double expected = meshquery::rayTriangleHit(o, d, t.v0, t.v1, t.v2, farLimit, nearLimit);
            const double got = meshquery::pairHit(c, k, farLimit);
            // Two non-finite results count as equal even if one is NaN and the other infinite; a
            // finite result has to match to the bit.
            if (sameBits(got, expected) || (!std::isfinite(got) && !std::isfinite(expected)))
                continue;
            ++mismatches;
            ADD_FAILURE() << "triangle " << k << ", far limit " << farLimit << ": " << got << " instead of "
                          << expected;
        }
    }
    return mismatches;
}

const Triangle kUnit{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(RayTrianglePairTest, AgreesWithTheScalarTestOnEdgeCases)
{
    struct Case
    {
        const char* name;
        Vec3 o;
        Vec3 d;
        Triangle t;
        double nearLimit;
    };
    // For a ray straight down onto kUnit, the origin's x and y are the hit's coordinates along the
    // two unit edges, so an x of -1e-12 sets that coordinate directly. In the tiny triangle the
    // product of two edge lengths is 1e-300, still a normal double; in the huge one it overflows
    // to infinity.
    const std::vector<Case> cases = {
        {"straight hit", {0.25, 0.25, 1}, {0, 0, -1}, kUnit, 0},
        {"hit at the near limit", {0.25, 0.25, 1}, {0, 0, -1}, kUnit, 1},
        {"through the shared edge", {0.5, 0.5, 1}, {0, 0, -1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0},
        {"through a vertex", {0, 0, 1}, {0, 0, -1}, kUnit, 0},
        {"a hair outside an edge", {-1e-13, 0.5, 1}, {0, 0, -1}, kUnit, 0},
        {"u exactly at the tolerance", {-1e-12, 0.5, 1}, {0, 0, -1}, kUnit, 0},
        {"u + v exactly at the tolerance", {0.5, 1.000000000001 - 0.5, 1}, {0, 0, -1}, kUnit, 0},
        {"in the triangle's plane", {-1, 0.25, 0}, {1, 0, 0}, kUnit, 0},
        {"nearly parallel", {-1, 0.25, 1e-15}, {1, 0, -1e-15}, kUnit, 0},
        {"zero-area triangle", {0.5, 0, 1}, {0, 0, -1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0},
        {"behind the origin", {0.25, 0.25, -1}, {0, 0, -1}, kUnit, 0},
        {"direction of length 2", {0.25, 0.25, 1}, {0, 0, -2}, kUnit, 0},
        {"tiny triangle", {1e-200, 1e-200, 1}, {0, 0, -1}, {{0, 0, 0}, {1e-150, 0, 0}, {0, 1e-150, 0}}, 0},
        {"huge triangle", {1e150, 1e150, 1e150}, {0, 0, -1}, {{0, 0, 0}, {1e300, 0, 0}, {0, 1e300, 0}}, 0},
        {"NaN direction", {0.25, 0.25, 1}, {kNaN, 0, -1}, kUnit, 0},
        {"infinite vertex", {0.25, 0.25, 1}, {0, 0, -1}, {{0, 0, 0}, {kInf, 0, 0}, {0, 1, 0}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case runs in both lanes next to the plain triangle, so a NaN or infinity in one
        // lane must not leak into the other.
        countMismatches(c.o, c.d, c.t, kUnit, c.nearLimit);
        countMismatches(c.o, c.d, kUnit, c.t, c.nearLimit);
    }
}

// Rays aimed at triangle vertices and edges nudged by a few units in the last place, at many scales.
TEST(RayTrianglePairTest, AgreesWithTheScalarTestOnRandomRays)
{
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int mismatches = 0;
    for (int trial = 0; trial < 100000 && mismatches < 20; ++trial)
    {
        // An exact power of two from 2^-60 to 2^59. The cast comes before the subtraction because
        // the generator's values are unsigned and would wrap below zero.
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 120) - 60);
        auto point = [&] { return Vec3{scale * unit(random), scale * unit(random), scale * unit(random)}; };
        Triangle a{point(), point(), point()};
        Triangle b{a.v1, a.v0, point()}; // shares an edge with a
        const Vec3 o = point() + Vec3{0, 0, 3 * scale};
        const double w = std::fabs(unit(random));
        Vec3 aim = (trial % 3 == 0) ? a.v0 : a.v0 + (w * (a.v1 - a.v0));
        // One step in x, up on odd trials and down on even ones, moves the aim by a rounding error
        // off the vertex or edge, where two differently rounded tests would disagree first.
        aim.x = std::nextafter(aim.x, (trial & 1) ? kInf : -kInf);
        if (trial % 17 == 0)
            b.v2 = b.v0; // degenerate
        mismatches += countMismatches(o, aim - o, a, b, (trial % 5 == 0) ? 1e-9 * scale : 0.0);
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
