// The two-lane point-to-triangle distance against the scalar test, bit for bit, on degenerate
// triangles (zero area, collinear, repeated vertices), far and near points, tiny and huge
// coordinates and non-finite values, in both lane arrangements.
#include "point_triangle_pair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

using meshquery::LanePair;
using meshquery::Triangle;
using meshquery::Vec3;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Stricter than == for zeros, since 0.0 and -0.0 differ here, and looser for NaN, which matches
// itself when the payload is the same.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double scalar(Vec3 p, const Triangle& t)
{
    return meshquery::pointTriangleDistance2(p, t.v0, t.v1, t.v2);
}

// Both lane arrangements against the scalar test; returns the number of differing values.
int countMismatches(Vec3 p, Vec3 q, const Triangle& a, const Triangle& b)
{
    // The failures are not fatal, so one call can report up to four differing values, and the
    // returned count lets a caller with many trials stop early.
    int mismatches = 0;
    auto check = [&](double got, double expected, const char* what)
    {
        if (sameBits(got, expected))
            return;
        ++mismatches;
        ADD_FAILURE() << what << ": " << got << " instead of " << expected << " for p (" << p.x << ", " << p.y
                      << ", " << p.z << ")";
    };
    // The first arrangement puts one point against two triangles, the second two points against
    // one triangle.
    const LanePair two = meshquery::pointTrianglePairDistance2(p, a, b);
    check(two.first, scalar(p, a), "p to A");
    check(two.second, scalar(p, b), "p to B");
    const LanePair ends = meshquery::pointPairTriangleDistance2(p, q, a);
    check(ends.first, scalar(p, a), "p to A, beside q");
    check(ends.second, scalar(q, a), "q to A, beside p");
    return mismatches;
}

const Triangle kUnit{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

TEST(PointTrianglePairTest, AgreesWithTheScalarTestOnEdgeCases)
{
    struct Case
    {
        const char* name;
        Vec3 p;
        Triangle t;
    };
    // The magnitudes are chosen around the range of double: 1e-200 squared underflows to zero,
    // 1e154 squared is 1e308 and still fits, and 1e200 squared overflows to infinity.
    const std::vector<Case> cases = {
        {"above the face", {0.25, 0.25, 2}, kUnit},
        {"beyond a vertex", {2, 0, 0}, kUnit},
        {"on an edge", {0.5, 0, 0}, kUnit},
        {"in the plane outside", {1, 1, 0}, kUnit},
        {"zero area, collinear", {0.5, 1, 0}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"zero area, one point", {1, 1, 1}, {{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}},
        {"two equal vertices", {0.2, 0.7, -1}, {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}},
        {"nearly degenerate sliver", {0.5, 1e-9, 1}, {{0, 0, 0}, {1, 1e-17, 0}, {2, 0, 1e-17}}},
        {"tiny coordinates", {1e-300, 1e-300, 1e-300}, {{0, 0, 0}, {1e-200, 0, 0}, {0, 1e-200, 0}}},
        {"huge coordinates", {1e150, 1e150, 1e150}, {{0, 0, 0}, {1e154, 0, 0}, {0, 1e154, 0}}},
        {"overflowing area", {0, 0, 1}, {{0, 0, 0}, {1e200, 0, 0}, {0, 1e200, 0}}},
        {"NaN point", {kNaN, 0, 0}, kUnit},
        {"infinite vertex", {0, 0, 1}, {{0, 0, 0}, {kInf, 0, 0}, {0, 1, 0}}},
        {"negative zeros", {-0.0, -0.0, -0.0}, {{-0.0, 0, 0}, {1, -0.0, 0}, {0, 1, -0.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first call puts the unusual point and triangle in the first lane beside ordinary
        // values. The second moves each of them to the second lane, so a lane that disturbs its
        // neighbour shows up from either side.
        countMismatches(c.p, {0.3, -0.2, 0.1}, c.t, kUnit);
        countMismatches({0.3, -0.2, 0.1}, c.p, kUnit, c.t);
    }
}

TEST(PointTrianglePairTest, AgreesWithTheScalarTestOnRandomTriangles)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto point = [&](double scale) {
        return Vec3{scale * unit(random), scale * unit(random), scale * unit(random)};
    };
    int mismatches = 0;
    // Stops soon after 20 mismatches to keep the log short; one trial adds at most four, so the
    // total cannot pass 23.
    for (int trial = 0; trial < 100000 && mismatches < 20; ++trial)
    {
        // A power of two from 2^-100 to 2^99, so the trials cover widely different magnitudes.
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 200) - 100);
        Triangle a{point(scale), point(scale), point(scale)};
        Triangle b{point(scale), point(scale), point(scale)};
        // Places v2 at the midpoint of v0 and v1, up to rounding, which leaves almost no area. On
        // multiples of 77 both triangles are degenerate together.
        if (trial % 7 == 0)
            a.v2 = a.v0 + (0.5 * (a.v1 - a.v0)); // collinear
        if (trial % 11 == 0)
            b.v1 = b.v0; // repeated vertex
        // Points are drawn from a range twice as wide as the triangles, so that many fall outside
        // and are nearest to an edge or a vertex.
        mismatches += countMismatches(point(2 * scale), point(2 * scale), a, b);
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
