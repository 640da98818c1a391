// Every mode on random meshes and queries against the brute-force reference; the same outputs
// for any thread count and for any hierarchy shape.
#include "brute_force.h"
#include "claim_block.h"
#include "literal_kernels.h"
#include "test_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace meshquery_test
{
namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();

// The fixed seed makes runs repeatable. A default-constructed Random replays the same sequence, so
// a test's data do not depend on which tests ran before it, but adding one draw shifts the values
// after it.
struct Random
{
    std::mt19937_64 engine{20240611};

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    Point inBox(double lo, double hi) { return {uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }
    Point direction(double length)
    {
        // Points of the cube outside the unit ball are rejected, otherwise directions towards the
        // cube's corners would come up more often. The lower bound keeps the division by n away
        // from zero.
        for (;;)
        {
            const Point d = inBox(-1, 1);
            const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (n > 0.1 && n <= 1)
                return {d[0] / n * length, d[1] / n * length, d[2] / n * length};
        }
    }
};

Point offset(Point p, Point d)
{
    return {p[0] + d[0], p[1] + d[1], p[2] + d[2]};
}

// Small random triangles scattered through the unit cube.
std::vector<double> triangleSoup(Random& random, int count)
{
    std::vector<double> soup;
    for (int t = 0; t < count; ++t)
    {
        const Point c = random.inBox(0, 1);
        addTriangle(soup, offset(c, random.inBox(-0.08, 0.08)), offset(c, random.inBox(-0.08, 0.08)),
                    offset(c, random.inBox(-0.08, 0.08)));
    }
    return soup;
}

const Point kSphereCentre{0.2, -0.1, 0.3};

// A closed sphere of radius about 1 with radial noise, star-shaped around its centre.
std::vector<double> noisySphere(Random& random, int rings, int segments)
{
    std::vector<Point> vertices;
    const double pi = std::acos(-1.0);
    // Each call draws fresh noise, so the same angles give a different point the second time. A
    // vertex shared by several triangles has to be made once and reused, or the surface would have
    // gaps.
    auto vertex = [&](double theta, double phi)
    {
        const double r = 1.0 + random.uniform(-0.1, 0.1);
        return Point{kSphereCentre[0] + r * std::sin(theta) * std::cos(phi),
                     kSphereCentre[1] + r * std::sin(theta) * std::sin(phi),
                     kSphereCentre[2] + r * std::cos(theta)};
    };
    const Point north = vertex(0, 0);
    const Point south = vertex(pi, 0);
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j)
            vertices.push_back(vertex(pi * i / rings, 2 * pi * j / segments));
    // Ring 1 comes first in the array because the poles are kept apart. The modulo closes the
    // seam: with 24 segments, ring(2, 24) reads element 1 * 24 + 0 = 24, the same vertex as
    // ring(2, 0).
    auto ring = [&](int i, int j) { return vertices[(i - 1) * segments + (j % segments)]; };

    std::vector<double> soup;
    // Each segment gives one triangle at either pole and two per band between rings: 16 rings and
    // 24 segments make 24 * (2 + 2 * 14) = 720. The vertex orders wind counter-clockwise seen from
    // outside.
    for (int j = 0; j < segments; ++j)
    {
        addTriangle(soup, north, ring(1, j), ring(1, j + 1));
        addTriangle(soup, south, ring(rings - 1, j + 1), ring(rings - 1, j));
        for (int i = 1; i + 1 < rings; ++i)
        {
            addTriangle(soup, ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
            addTriangle(soup, ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
        }
    }
    return soup;
}

brute::R3 real(const double* p)
{
    return brute::at(p);
}

// Relative agreement with the long double reference.
void expectClose(double got, brute::Real expected, int query)
{
    // Infinity needs its own branch: infinity minus infinity is NaN, and the comparison below
    // would then fail for a correct miss.
    if (std::isinf(expected))
    {
        EXPECT_EQ(got, kInf) << "query " << query;
        return;
    }
    // The tolerance is absolute for expected values up to 1 and relative above that: 0.25 is
    // allowed 1e-9, 2.5 is allowed 2.5e-9.
    const brute::Real tolerance = 1e-9L * std::fmax(brute::Real(1), std::fabs(expected));
    EXPECT_LE(std::fabs(got - expected), tolerance)
        << "query " << query << ": " << got << " vs " << double(expected);
}

// Both meshes are built once for the whole suite and shared by its tests, so a test that modified
// one would change the outcome of the tests after it.
class RandomMeshTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        Random random;
        soup_ = new TestMesh(buildHierarchy(triangleSoup(random, 400)));
        sphere_ = new TestMesh(buildHierarchy(noisySphere(random, 16, 24)));
    }
    static void TearDownTestSuite()
    {
        delete soup_;
        delete sphere_;
    }

    // Random queries of each mode: points around the mesh, rays with directions of various
    // lengths and far limits, short and long segments.
    static Queries queries(int mode, int count, double lo, double hi, Random& random)
    {
        // Modes 0 and 3 store the point alone and leave aux and the limit at zero. Every fourth
        // segment is only 1e-7 long, nearly a point.
        Queries q;
        for (int i = 0; i < count; ++i)
        {
            const Point p = random.inBox(lo, hi);
            if (mode == 1)
                q.add(p, random.direction(random.uniform(0.5, 2)), i % 3 == 0 ? kInf : random.uniform(0, 3));
            else if (mode == 2)
                q.add(p, offset(p, random.direction(i % 4 == 0 ? 1e-7 : random.uniform(0, 0.6))));
            else
                q.add(p);
        }
        return q;
    }

    static inline TestMesh* soup_ = nullptr;
    static inline TestMesh* sphere_ = nullptr;
};

TEST_F(RandomMeshTest, ClosestPointMatchesBruteForce)
{
    Random random;
    int clearIndices = 0;
    for (const TestMesh* mesh : {soup_, sphere_})
    {
        const Queries q = queries(0, 400, -0.6, 1.6, random);
        const Answers a = runQueries(*mesh, 0, q, 0.0, 2);
        for (int i = 0; i < q.count(); ++i)
        {
            const brute::Answer ref = brute::closestPoint(*mesh, real(&q.points[3 * i]));
            expectClose(a.distances[i], ref.value, i);
            // The index is compared only when the reference calls it clear. Where the nearest
            // point lies on an edge shared by two triangles, both are equally near and rounding
            // may decide between them.
            if (ref.clearIndex(1e-7L))
            {
                ++clearIndices;
                EXPECT_EQ(a.indices[i], ref.index) << "query " << i;
            }
        }
    }
    EXPECT_GT(clearIndices, 400);
}

TEST_F(RandomMeshTest, RayHitMatchesBruteForce)
{
    Random random;
    const double epsilon = 1e-6;
    int hits = 0;
    int checked = 0;
    for (const TestMesh* mesh : {soup_, sphere_})
    {
        const Queries q = queries(1, 600, -0.6, 1.6, random);
        const Answers a = runQueries(*mesh, 1, q, epsilon, 2);
        for (int i = 0; i < q.count(); ++i)
        {
            const brute::Answer ref =
                brute::rayHit(*mesh, real(&q.points[3 * i]), real(&q.aux[3 * i]), q.maxDistances[i], epsilon);
            // Rays the reference marks as doubtful are left out; the count at the end lets fewer
            // than 100 of the 1200 rays drop out this way.
            if (ref.doubtful)
                continue;
            ++checked;
            expectClose(a.distances[i], ref.value, i);
            if (ref.index >= 0)
                ++hits;
            if (ref.clearIndex(1e-7L) || ref.index < 0)
                EXPECT_EQ(a.indices[i], ref.index) << "query " << i;
        }
    }
    EXPECT_GT(checked, 1100);
    EXPECT_GT(hits, 200);
}

TEST_F(RandomMeshTest, SegmentDistanceMatchesBruteForce)
{
    Random random;
    const double epsilon = 1e-6;
    int crossings = 0;
    int checked = 0;
    for (const TestMesh* mesh : {soup_, sphere_})
    {
        const Queries q = queries(2, 400, -0.6, 1.6, random);
        const Answers a = runQueries(*mesh, 2, q, epsilon, 2);
        for (int i = 0; i < q.count(); ++i)
        {
            const brute::Answer ref =
                brute::segmentDistance(*mesh, real(&q.points[3 * i]), real(&q.aux[3 * i]), epsilon);
            if (ref.doubtful)
                continue;
            ++checked;
            expectClose(a.distances[i], ref.value, i);
            // A crossing has distance exactly 0 in the reference, so an exact comparison is enough
            // to count the segments that pierce the mesh.
            if (ref.value == 0)
                ++crossings;
            if (ref.clearIndex(1e-7L))
                EXPECT_EQ(a.indices[i], ref.index) << "query " << i;
        }
    }
    EXPECT_GT(checked, 750);
    EXPECT_GT(crossings, 25);
}

// The noisy sphere is star-shaped: a point is inside when it is nearer the centre than the
// surface in its direction.
TEST_F(RandomMeshTest, InsideMatchesRadialTruth)
{
    Random random;
    const double epsilon = 1e-9;
    const brute::R3 centre{kSphereCentre[0], kSphereCentre[1], kSphereCentre[2]};
    // k scales the direction to unit length: 1 + 0.1379 + 0.2800 is about 1.4179, the value under
    // the root. The index expected from mode 3 is that of the triangle this ray hits, so another
    // direction here would change the expected indices.
    const double k = 1.0 / std::sqrt(1.4178819021463145);
    const brute::R3 parityDir{1.0 * k, 0.3713906763541037 * k, 0.529103834482 * k};
    const Queries q = queries(3, 1500, -1.2, 1.5, random);
    const Answers a = runQueries(*sphere_, 3, q, epsilon, 2);
    int inside = 0;
    int checked = 0;
    for (int i = 0; i < q.count(); ++i)
    {
        const brute::R3 p = real(&q.points[3 * i]);
        const brute::Real r = brute::length(p - centre);
        // The direction has unit length, so the value is the surface's distance from the centre on
        // the side of p and can be compared with r directly.
        const brute::Answer surface = brute::rayHit(*sphere_, centre, (p - centre) * (1 / r), kInf, 0);
        const brute::Answer parity = brute::rayHit(*sphere_, p, parityDir, kInf, epsilon);
        // Node 0 is the root, so its box sits in the first three entries. A point outside it is
        // expected to report index -1 even when the parity ray hits a triangle.
        const bool outsideRoot = [&]
        {
            for (int axis = 0; axis < 3; ++axis)
                if (q.points[3 * i + axis] < sphere_->nodeMin[axis] ||
                    q.points[3 * i + axis] > sphere_->nodeMax[axis])
                    return true;
            return false;
        }();
        if (surface.doubtful || parity.doubtful || std::fabs(r - surface.value) < 1e-7L)
            continue;
        ++checked;
        const double expected = r < surface.value ? 1.0 : 0.0;
        inside += expected == 1.0;
        EXPECT_EQ(a.distances[i], expected) << "query " << i;
        EXPECT_EQ(a.indices[i], outsideRoot ? -1 : parity.index) << "query " << i;
    }
    EXPECT_GT(checked, 1400);
    // More than 200 checked points must lie inside and more than 200 outside, so both answers are
    // exercised.
    EXPECT_GT(inside, 200);
    EXPECT_LT(inside, checked - 200);
}

// Compares bytes, not values: 0.0 and -0.0 differ, and identical NaN patterns match. The returned
// thread count is left out because the thread test compares runs in which it differs.
bool sameBits(const Answers& x, const Answers& y)
{
    return x.distances.size() == y.distances.size() &&
           std::memcmp(x.distances.data(), y.distances.data(), x.distances.size() * sizeof(double)) == 0 &&
           x.indices == y.indices;
}

// Threads claim blocks of queries: 3000 queries go one at a time to 64 threads and in blocks of 23
// to 2; 20011 go in blocks of 4 to 64 threads and of 64 to 2, the last block cut short. Every
// query is answered once, as on one thread (the outputs start as -7 sentinels).
TEST_F(RandomMeshTest, ThreadCountDoesNotChangeResults)
{
    Random random;
    // These pin the block sizes the test relies on and stop it if the claiming rule changes. With
    // 20011 queries, blocks of 4 leave a last one of 3, and blocks of 64 a last one of 43.
    ASSERT_EQ(meshquery::queryBlockSize(3000, 64), 1);
    ASSERT_EQ(meshquery::queryBlockSize(20011, 64), 4);
    for (const int count : {3000, 20011})
        for (int mode = 0; mode < 4; ++mode)
        {
            // Mode 3 asks for inside or outside, which needs a closed surface; the soup has none.
            const TestMesh& mesh = mode == 3 ? *sphere_ : *soup_;
            const Queries q = queries(mode, count, -1.2, 1.6, random);
            const Answers one = runQueries(mesh, mode, q, 1e-6, 1);
            const Answers two = runQueries(mesh, mode, q, 1e-6, 2);
            const Answers many = runQueries(mesh, mode, q, 1e-6, 64);
            EXPECT_EQ(one.returned, 1);
            EXPECT_EQ(two.returned, 2);
            EXPECT_EQ(many.returned, 64);
            EXPECT_TRUE(sameBits(one, two)) << count << " queries, mode " << mode;
            EXPECT_TRUE(sameBits(one, many)) << count << " queries, mode " << mode;
        }
}

// A chain-shaped hierarchy several hundred nodes deep overflows the inline traversal stack; the
// answers are those of the balanced hierarchy over the same triangles.
TEST_F(RandomMeshTest, DeepHierarchyGivesTheSameAnswers)
{
    Random random;
    const std::vector<double> soup = triangleSoup(random, 300);
    const TestMesh balanced = buildHierarchy(soup);
    const TestMesh chain = chainHierarchy(soup);
    const TestMesh sphere = buildHierarchy(noisySphere(random, 12, 16));
    // Reuses the first sphere's triangles, since a second noisySphere call would draw different
    // noise. Bitwise equality also demands the same choice between equally near triangles in both
    // hierarchies.
    const TestMesh sphereChain = chainHierarchy(sphere.triangles);
    for (int mode = 0; mode < 4; ++mode)
    {
        const Queries q = queries(mode, 300, -1.2, 1.6, random);
        const Answers expected = runQueries(mode == 3 ? sphere : balanced, mode, q, 1e-6, 2);
        const Answers deep = runQueries(mode == 3 ? sphereChain : chain, mode, q, 1e-6, 2);
        EXPECT_TRUE(sameBits(expected, deep)) << "mode " << mode;
    }
}

// A mesh full of exact ties and special cases: duplicated triangles, degenerate ones, an
// axis-aligned grid, all on a balanced and on a chain-shaped hierarchy.
std::vector<double> awkwardSoup(Random& random)
{
    std::vector<double> soup = triangleSoup(random, 200);
    for (int t = 0; t < 40; ++t)
        soup.insert(soup.end(), soup.begin() + 9 * (t * 3), soup.begin() + 9 * (t * 3 + 1));
    for (int t = 0; t < 20; ++t)
    {
        const Point a = random.inBox(0, 1);
        const Point d = random.inBox(-0.05, 0.05);
        addTriangle(soup, a, offset(a, d), offset(a, {2 * d[0], 2 * d[1], 2 * d[2]}));
    }
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            // Multiples of 1/8 are exact in binary, so x + s equals the next cell's x bit for bit.
            // Neighbouring cells share exact edges, and queries on those edges meet genuine ties.
            const double x = i / 8.0, y = j / 8.0, s = 1 / 8.0;
            addTriangle(soup, {x, y, 0.5}, {x + s, y, 0.5}, {x + s, y + s, 0.5});
            addTriangle(soup, {x, y, 0.5}, {x + s, y + s, 0.5}, {x, y + s, 0.5});
        }
    return soup;
}

// Queries that reach the special cases: points on vertices and box faces, axis-aligned, zero and
// near-parallel directions, far limits of every sign, zero-length and axis-aligned segments.
Queries awkwardQueries(const TestMesh& mesh, Random& random, int count)
{
    Queries q;
    const double kLimits[] = {kInf, 0.0, -1.0, 0.3, 1.0, 2.5};
    // The point, direction and limit are chosen with moduli 5, 7 and 6, which share no factor, so
    // each combination comes round once in 210 queries.
    for (int i = 0; i < count; ++i)
    {
        Point p = random.inBox(-0.3, 1.3);
        switch (i % 5)
        {
        case 1: // a vertex
            p = {mesh.triangles[9 * (i % mesh.triangleCount())],
                 mesh.triangles[9 * (i % mesh.triangleCount()) + 1],
                 mesh.triangles[9 * (i % mesh.triangleCount()) + 2]};
            break;
        case 2: // on a node box face
            // Only one coordinate is replaced, so the point lies in the plane of a face but
            // possibly beyond its edges. For i = 7 the axis is 1 and nodeMin is picked; with more
            // than 7 nodes the entry read is 3 * 7 + 1 = 22.
            p[i % 3] = (i % 2 ? mesh.nodeMin : mesh.nodeMax)[3 * (i % (mesh.nodes.size() / 4)) + i % 3];
            break;
        case 3: // on the grid's grid lines
            p = {std::floor(p[0] * 8) / 8, std::floor(p[1] * 8) / 8, i % 2 ? 0.5 : p[2]};
            break;
        default:
            break;
        }
        Point d = random.direction(random.uniform(0.2, 3));
        // Case 1 is perpendicular to the grid plane z = 0.5, while cases 2 and 4 have no z part
        // and run parallel to it.
        switch (i % 7)
        {
        case 1:
            d = {0, 0, i % 2 ? -1.0 : 1.0};
            break;
        case 2:
            d = {1, 1e-16, 0};
            break;
        case 3:
            d = {0, 0, 0};
            break;
        case 4:
            d = {0.5, -0.5, 0};
            break;
        default:
            break;
        }
        // The 0.3 in the table only marks a random limit between 0 and 2; the exact comparison
        // works because both sides are the same literal.
        const double limit = kLimits[i % 6] == 0.3 ? random.uniform(0, 2) : kLimits[i % 6];
        // Mode 2 reads aux as the end point: make some segments empty, some along the axes.
        const Point end = i % 11 == 0 ? p : offset(p, d);
        // One list serves the four modes, so aux holds an end point for every third query and a
        // direction for the others, whichever mode reads it. For i = 15 the end point is p + (0,
        // 0, -1), a segment along the z axis.
        q.add(p, i % 3 == 0 ? end : d, limit);
    }
    return q;
}

// Mode 3 also runs on the open soup here, where inside has no geometric meaning: the test asks
// that both computations agree, not that the answer is true.
TEST_F(RandomMeshTest, KernelsMatchALiteralReadingBitForBit)
{
    Random random;
    const std::vector<double> soup = awkwardSoup(random);
    const TestMesh meshes[] = {buildHierarchy(soup), buildHierarchy(soup, 1), chainHierarchy(soup), *sphere_};
    int compared = 0;
    for (const TestMesh& mesh : meshes)
    {
        const literal::MeshArrays arrays{mesh.triangles.data(), mesh.nodeMin.data(), mesh.nodeMax.data(),
                                         mesh.nodes.data(),     mesh.ids.data(),     0.0};
        const Queries q = awkwardQueries(mesh, random, 700);
        for (const double epsilon : {0.0, 1e-6, 0.05, -0.25})
            for (int mode = 0; mode < 4; ++mode)
            {
                // Blocks of 10 queries on one thread, 5 on two, single claims on 64.
                const Answers got[] = {runQueries(mesh, mode, q, epsilon, 1),
                                       runQueries(mesh, mode, q, epsilon, 2),
                                       runQueries(mesh, mode, q, epsilon, 64)};
                literal::MeshArrays withEpsilon = arrays;
                withEpsilon.epsilon = epsilon;
                for (int i = 0; i < q.count(); ++i)
                {
                    // Reset for each query, so an answer that leaves slot alone is compared as
                    // index -1.
                    int64_t slot = -1;
                    const double expected = literal::answer(withEpsilon, mode, q.points.data(), q.aux.data(),
                                                            q.maxDistances.data(), i, slot);
                    for (const Answers& a : got)
                    {
                        // ASSERT ends the test at the first difference instead of reporting
                        // thousands, and memcmp holds the kernels to the sign of a zero and the
                        // bits of a NaN.
                        ASSERT_EQ(std::memcmp(&a.distances[i], &expected, sizeof(double)), 0)
                            << a.returned << " threads, mode " << mode << " epsilon " << epsilon << " query "
                            << i << ": " << a.distances[i] << " vs " << expected;
                        ASSERT_EQ(a.indices[i], slot) << a.returned << " threads, mode " << mode
                                                      << " epsilon " << epsilon << " query " << i;
                    }
                    ++compared;
                }
            }
    }
    // The product is 44800; reaching it shows that no loop ran short.
    EXPECT_EQ(compared, 4 * 4 * 4 * 700);
}

} // namespace
} // namespace meshquery_test
