// The entry point and the four kernels through the C interface, on small hand-made meshes and
// hierarchies.
#include "claim_block.h"
#include "test_mesh.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

namespace meshquery_test
{
namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();

// The fixed direction of the inside test's parity ray.
const double kRayScale = 1.0 / std::sqrt(1.4178819021463145);
const Point kParityDir{1.0 * kRayScale, 0.3713906763541037 * kRayScale, 0.529103834482 * kRayScale};

// Twelve triangles of the cube [c - h, c + h]^3, faces in the order -x, +x, -y, +y, -z, +z.
// On the face normal to axis a, with u = a + 1 and w = a + 2 (mod 3), the first triangle covers
// u >= w and the second u <= w (in face coordinates).
void addCube(std::vector<double>& soup, Point c, double h)
{
    for (int a = 0; a < 3; ++a)
        for (double side : {-1.0, 1.0})
        {
            const int u = (a + 1) % 3;
            const int w = (a + 2) % 3;
            auto corner = [&](double su, double sw)
            {
                Point p = c;
                p[a] += side * h;
                p[u] += su * h;
                p[w] += sw * h;
                return p;
            };
            addTriangle(soup, corner(-1, -1), corner(1, -1), corner(1, 1));
            addTriangle(soup, corner(-1, -1), corner(1, 1), corner(-1, 1));
        }
}

// Triangle 0: the unit right triangle in z = 0. Triangle 1: a larger one below it in z = -1.
TestMesh twoFloors()
{
    std::vector<double> soup;
    addTriangle(soup, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    addTriangle(soup, {-1, -1, -1}, {3, -1, -1}, {-1, 3, -1});
    return buildHierarchy(soup, 1);
}

struct Single
{
    double distance;
    int64_t index;
};

Single queryOne(const TestMesh& mesh, int mode, Point p, Point aux = {0, 0, 0}, double maxDistance = 0.0,
                double epsilon = 0.0)
{
    Queries q;
    q.add(p, aux, maxDistance);
    const Answers a = runQueries(mesh, mode, q, epsilon);
    EXPECT_EQ(a.returned, 1);
    return {a.distances[0], a.indices[0]};
}

void expectAnswer(Single got, double distance, int64_t index, const std::string& what)
{
    EXPECT_EQ(got.distance, distance) << what;
    EXPECT_EQ(got.index, index) << what;
}

TEST(EntryPointTest, AbiVersionIsOne)
{
    EXPECT_EQ(mi_cpu_abi(), 1);
}

TEST(EntryPointTest, EmptyMeshWritesDefaultsWithoutReadingTheMesh)
{
    struct Expectation
    {
        int mode;
        double distance;
    };
    for (const Expectation e :
         {Expectation{3, 0.0}, Expectation{0, kInf}, Expectation{1, kInf}, Expectation{7, kInf}})
    {
        std::vector<double> distances(5, -7.0);
        std::vector<int64_t> indices(5, -7);
        const int returned = mi_cpu_query(e.mode, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                          nullptr, nullptr, 5, 0.0, 8, distances.data(), indices.data());
        EXPECT_EQ(returned, 0) << "mode " << e.mode;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(distances[i], e.distance) << "mode " << e.mode;
            EXPECT_EQ(indices[i], -1) << "mode " << e.mode;
        }
    }
    EXPECT_EQ(mi_cpu_query(0, nullptr, nullptr, nullptr, nullptr, nullptr, -3, nullptr, nullptr, nullptr, 0,
                           0.0, 8, nullptr, nullptr),
              0);
}

TEST(EntryPointTest, ThreadCountRule)
{
    struct Case
    {
        int points;
        int maxThreads;
        int expected;
    };
    const TestMesh mesh = twoFloors();
    for (const Case c : {Case{31, 16, 1}, Case{32, 16, 16}, Case{40, 64, 40}, Case{100, 0, 1},
                         Case{100, -4, 1}, Case{64, 2, 2}, Case{1000, 3, 3}, Case{1, 8, 1}})
    {
        Queries q;
        for (int i = 0; i < c.points; ++i)
            q.add({0.25, 0.25, 0.5 + i});
        const Answers a = runQueries(mesh, 0, q, 0.0, c.maxThreads);
        EXPECT_EQ(a.returned, c.expected) << c.points << " queries, max_threads " << c.maxThreads;
        for (int i = 0; i < c.points; ++i)
        {
            ASSERT_EQ(a.distances[i], 0.5 + i) << "query " << i;
            ASSERT_EQ(a.indices[i], 0) << "query " << i;
        }
    }
}

// Queries per claim: count / (threads * 64) within 1..64, one at a time for small batches, and
// never so many that the counter could pass the int64_t limit.
TEST(ClaimBlockTest, QueriesPerClaim)
{
    using meshquery::queryBlockSize;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case
    {
        int64_t queries;
        int threads;
        int64_t expected;
    };
    for (const Case c :
         {Case{0, 2, 1}, Case{-5, 2, 1}, Case{1, 1, 1}, Case{1, 64, 1}, Case{40, 64, 1}, Case{127, 1, 1},
          Case{128, 1, 2}, Case{255, 2, 1}, Case{256, 2, 2}, Case{3000, 2, 23}, Case{3000, 64, 1},
          Case{20011, 64, 4}, Case{1000000, 2, 64}, Case{1000000, 0, 64}, Case{1000000, -3, 64},
          Case{2147483647, 64, 64}, Case{kMax - 64 * 10, 64, 10}, Case{kMax - 64, 64, 1}, Case{kMax, 1, 1}})
    {
        EXPECT_EQ(queryBlockSize(c.queries, c.threads), c.expected)
            << c.queries << " queries, " << c.threads << " threads";
    }
    for (const int threads : {1, 2, 64, 1 << 20})
        for (int64_t gap = threads; gap < threads + 200000; gap += 997)
        {
            const int64_t queries = kMax - gap;
            EXPECT_LE(queryBlockSize(queries, threads), (kMax - queries) / threads)
                << queries << ", " << threads;
        }
}

TEST(EntryPointTest, NoQueriesReturnsOneAndWritesNothing)
{
    const TestMesh mesh = twoFloors();
    for (const int count : {0, -5})
    {
        double distance = -7.0;
        int64_t index = -7;
        const int returned = mi_cpu_query(0, mesh.triangles.data(), mesh.nodeMin.data(), mesh.nodeMax.data(),
                                          mesh.nodes.data(), mesh.ids.data(), 2, nullptr, nullptr, nullptr,
                                          count, 0.0, 8, &distance, &index);
        EXPECT_EQ(returned, 1);
        EXPECT_EQ(distance, -7.0);
        EXPECT_EQ(index, -7);
    }
}

TEST(EntryPointTest, UnknownModeAnswersInfinityAndMinusOne)
{
    const TestMesh mesh = twoFloors();
    for (const int mode : {7, -1, 4})
    {
        Queries q;
        for (int i = 0; i < 40; ++i)
            q.add({0.25, 0.25, 1.0});
        const Answers a = runQueries(mesh, mode, q, 0.0, 4);
        EXPECT_EQ(a.returned, 4) << "mode " << mode;
        for (int i = 0; i < 40; ++i)
        {
            ASSERT_EQ(a.distances[i], kInf) << "mode " << mode;
            ASSERT_EQ(a.indices[i], -1) << "mode " << mode;
        }
    }
}

long virtualMemoryBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmSize:")
        {
            long kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return -1;
}

// Caps the address space a little above what is in use, so that only a few threads (or none)
// can get a stack, then runs many queries on up to 64 threads.
[[noreturn]] void runWithCappedMemory(const TestMesh& mesh, const Queries& queries, long headroom)
{
    std::vector<double> distances(queries.count());
    std::vector<int64_t> indices(queries.count());
    const long used = virtualMemoryBytes();
    const rlimit cap{static_cast<rlim_t>(used + headroom), static_cast<rlim_t>(used + headroom)};
    setrlimit(RLIMIT_AS, &cap);
    const int returned = mi_cpu_query(0, mesh.triangles.data(), mesh.nodeMin.data(), mesh.nodeMax.data(),
                                      mesh.nodes.data(), mesh.ids.data(), 1, queries.points.data(), nullptr,
                                      nullptr, queries.count(), 0.0, 64, distances.data(), indices.data());
    std::_Exit(returned == -1 ? 0 : 1);
}

// A thread that cannot be started makes the call join the started ones and report -1. Runs in
// a child process so that the cap stays there.
TEST(EntryPointDeathTest, ThreadThatCannotStartGivesMinusOne)
{
    const TestMesh mesh = twoFloors();
    Queries q;
    for (int i = 0; i < 20000; ++i)
        q.add({0.25, 0.25, 0.5 + i});
    for (const long headroom : {0L, 24L << 20})
        EXPECT_EXIT(runWithCappedMemory(mesh, q, headroom), ::testing::ExitedWithCode(0), "")
            << "headroom " << headroom;
}

TEST(ClosestPointTest, PointOnTriangle)
{
    const TestMesh mesh = twoFloors();
    expectAnswer(queryOne(mesh, 0, {0.2, 0.3, 0}), 0.0, 0, "on triangle 0");
    expectAnswer(queryOne(mesh, 0, {2, 0, -1}), 0.0, 1, "on triangle 1");
    expectAnswer(queryOne(mesh, 0, {0.25, 0.25, 2}), 2.0, 0, "above triangle 0");
    expectAnswer(queryOne(mesh, 0, {3, 3, -1}), std::sqrt(8.0), 1, "beside triangle 1");
}

// Triangles 4 and 9 lie at exactly distance 1 from the query point; the others are far away.
TEST(ClosestPointTest, TieGoesToTheSmallerTriangleNumber)
{
    std::vector<double> soup;
    for (int t = 0; t < 10; ++t)
    {
        if (t == 4)
            addTriangle(soup, {0, 0, 1}, {1, 0, 1}, {0, 1, 1});
        else if (t == 9)
            addTriangle(soup, {0, 0, -1}, {1, 0, -1}, {0, 1, -1});
        else
            addTriangle(soup, {10.0 + t, 0, 0}, {11.0 + t, 0, 0}, {10.0 + t, 1, 0});
    }
    const std::vector<int32_t> others{0, 1, 2, 3, 5, 6, 7, 8};

    // Root -> (pair, others); pair -> (first, second), both at box distance 1 from the point.
    auto twoLeaves = [&](int32_t first, int32_t second)
    {
        TestMesh mesh;
        mesh.triangles = soup;
        const int root = mesh.addNode({0, 0, -1}, {19, 1, 1}, 0, 0, 0, 0);
        const int pair = mesh.addNode({0, 0, -1}, {1, 1, 1}, 0, 0, 0, 0);
        const int a = mesh.addLeaf({first});
        const int b = mesh.addLeaf({second});
        mesh.setChildren(pair, a, b);
        mesh.setChildren(root, pair, mesh.addLeaf(others));
        return mesh;
    };
    auto oneLeaf = [&](std::vector<int32_t> order)
    {
        TestMesh mesh;
        mesh.triangles = soup;
        order.insert(order.end(), others.begin(), others.end());
        mesh.addLeaf(order);
        return mesh;
    };

    const struct
    {
        const char* name;
        TestMesh mesh;
    } cases[] = {
        {"9 visited first (right child on equal box distance)", twoLeaves(4, 9)},
        {"4 visited first", twoLeaves(9, 4)},
        {"one leaf listing 9 before 4", oneLeaf({9, 4})},
        {"one leaf listing 4 before 9", oneLeaf({4, 9})},
        {"built hierarchy", buildHierarchy(soup, 1)},
    };
    for (const auto& c : cases)
        expectAnswer(queryOne(c.mesh, 0, {0.1, 0.1, 0}), 1.0, 4, c.name);
}

// Leaves with count 0 or less hold nothing: no triangle is reachable.
TEST(KernelTest, EmptyLeavesReachNothing)
{
    TestMesh mesh;
    addTriangle(mesh.triangles, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const int root = mesh.addNode({0, 0, 0}, {1, 1, 0}, 0, 0, 0, 0);
    const int a = mesh.addNode({0, 0, 0}, {1, 1, 0}, -1, -1, 0, 0);
    const int b = mesh.addNode({0, 0, 0}, {1, 1, 0}, -1, -1, 0, -3);
    mesh.setChildren(root, a, b);
    mesh.ids = {0};

    expectAnswer(queryOne(mesh, 0, {0.2, 0.2, 0}), kInf, -1, "closest point");
    expectAnswer(queryOne(mesh, 1, {0.2, 0.2, 1}, {0, 0, -1}, kInf), kInf, -1, "ray");
    expectAnswer(queryOne(mesh, 2, {0.2, 0.2, 1}, {0.2, 0.2, -1}), kInf, -1, "segment");
    expectAnswer(queryOne(mesh, 3, {0.2, 0.2, 0}), 0.0, -1, "inside");
}

TEST(RayTest, FarLimitDirectionLengthAndEpsilon)
{
    const TestMesh mesh = twoFloors();
    const Point above{0.25, 0.25, 1};
    const Point down{0, 0, -1};
    expectAnswer(queryOne(mesh, 1, above, down, kInf), 1.0, 0, "no far limit");
    expectAnswer(queryOne(mesh, 1, above, down, 1.0), 1.0, 0, "hit exactly at the far limit");
    expectAnswer(queryOne(mesh, 1, above, down, std::nextafter(1.0, 0.0)), kInf, -1,
                 "hit just beyond the far limit");
    expectAnswer(queryOne(mesh, 1, above, {0, 0, -2}, kInf), 0.5, 0, "direction of length 2");
    expectAnswer(queryOne(mesh, 1, above, {0, 0, 1}, kInf), kInf, -1, "pointing away");
    expectAnswer(queryOne(mesh, 1, {5, 5, 5}, {1, 0, 0}, kInf), kInf, -1, "misses the root box");
    expectAnswer(queryOne(mesh, 1, {0.25, 0.25, 0}, down, kInf), 1.0, 1, "starts on triangle 0");
    expectAnswer(queryOne(mesh, 1, {0.25, 0.25, 0}, down, kInf, 1.0), kInf, -1, "next hit at epsilon");

    const Point barelyAbove{0.25, 0.25, 1e-9};
    expectAnswer(queryOne(mesh, 1, barelyAbove, down, kInf, 1e-9), 1.0 + 1e-9, 1, "hit at epsilon ignored");
    expectAnswer(queryOne(mesh, 1, barelyAbove, down, kInf, std::nextafter(1e-9, 0.0)), 1e-9, 0,
                 "hit just beyond epsilon");
}

TEST(SegmentTest, ShortSegmentsAreTheirStartPoint)
{
    const TestMesh mesh = twoFloors();
    const Point a{0.3, 0.2, 0.5};
    const Single point = queryOne(mesh, 0, a);
    expectAnswer(queryOne(mesh, 2, a, a), point.distance, point.index, "A equal to B");
    expectAnswer(queryOne(mesh, 2, a, {0.3, 0.2, 0.75}, 0.0, 0.25), point.distance, point.index,
                 "length equal to epsilon");
    // Length epsilon pointing at the mesh: the crossing would otherwise give 0.
    expectAnswer(queryOne(mesh, 2, a, {0.3, 0.2, -0.5}, 0.0, 1.0), point.distance, point.index,
                 "crossing segment no longer than epsilon");
}

TEST(SegmentTest, CrossingGapAndEdgeDistance)
{
    const TestMesh mesh = twoFloors();
    expectAnswer(queryOne(mesh, 2, {0.25, 0.25, 1}, {0.25, 0.25, -2}), 0.0, 0,
                 "crosses both, names the nearer");
    expectAnswer(queryOne(mesh, 2, {0.25, 0.25, -2}, {0.25, 0.25, 1}), 0.0, 1, "reversed");
    expectAnswer(queryOne(mesh, 2, {0.25, 0.25, 3}, {0.25, 0.25, 1}), 1.0, 0, "stops short");
    // The crossing lies at epsilon from A and does not count; the nearest edges are 0.25 away.
    expectAnswer(queryOne(mesh, 2, {0.25, 0.25, 0.5}, {0.25, 0.25, -0.5}, 0.0, 0.5), 0.25, 0,
                 "crossing within epsilon of A");
    // Beside triangle 0: the nearest pair is its vertex (1, 0, 0) and the segment's middle.
    const Single beside = queryOne(mesh, 2, {2, -1, 0.5}, {2, 1, 0.5});
    EXPECT_DOUBLE_EQ(beside.distance, std::sqrt(1.25));
    EXPECT_EQ(beside.index, 0);
}

// Cube A = [-1, 1]^3 (triangles 0-11) and cube B = [3, 5]^3 (triangles 12-23).
TEST(InsideTest, TwoCubes)
{
    std::vector<double> soup;
    addCube(soup, {0, 0, 0}, 1);
    addCube(soup, {4, 4, 4}, 1);
    const TestMesh mesh = buildHierarchy(soup, 2);
    auto along = [](Point from, double t) {
        return Point{from[0] + t * kParityDir[0], from[1] + t * kParityDir[1], from[2] + t * kParityDir[2]};
    };

    // The parity ray leaves cube A through the +x face at y < z: triangle 3.
    expectAnswer(queryOne(mesh, 3, {0, 0, 0}), 1.0, 3, "centre of cube A");
    expectAnswer(queryOne(mesh, 3, {4.5, 3.5, 4}), 1.0, 15, "inside cube B, leaving through its +x face");
    expectAnswer(queryOne(mesh, 3, {10, 0, 0}), 0.0, -1, "outside the root box");
    expectAnswer(queryOne(mesh, 3, {0, 0, -1.5}), 0.0, -1, "below the root box");
    expectAnswer(queryOne(mesh, 3, {3, -0.5, -0.5}), 0.0, -1, "in the root box, ray hits nothing");
    // The ray passes through cube B: in through its -x face (triangle 12), out again.
    expectAnswer(queryOne(mesh, 3, along({4, 4, 4}, -3)), 0.0, 12, "in the root box, ray crosses cube B");
    // The ray leaves cube A through the diagonal shared by triangles 2 and 3: one crossing.
    const Single edge = queryOne(mesh, 3, along({1, 0, 0}, -0.5), {0, 0, 0}, 0.0, 1e-9);
    EXPECT_EQ(edge.distance, 1.0);
    EXPECT_TRUE(edge.index == 2 || edge.index == 3) << edge.index;
}

} // namespace
} // namespace meshquery_test
