// The builder's C interface: the layout rules the query library relies on, thread independence and
// argument errors. Agreement with the reference builder is checked from Python
// (Plugins/Tarvix/Content/Python/tests/test_meshquery_hierarchy.py).
#include "meshquery/build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{

// One built tree copied into memory of its own, so it outlives the mqb_tree handle. A row of nodes
// holds left, right, first and count, and a leaf has -1 in both child fields. The checks below
// index the vectors flat: node n's record starts at nodes[4 * n], its box corners at nodeMin[3 *
// n] and nodeMax[3 * n].
struct Arrays
{
    std::vector<double> nodeMin, nodeMax;
    std::vector<int32_t> nodes, triangleIds;
    // Compares every element with no tolerance, so a box that differs in one rounding step makes
    // two trees unequal.
    bool operator==(const Arrays&) const = default;
};

// Follows the call order of the C interface: build, ask for the sizes, allocate, copy, free. The
// checks are EXPECT because ASSERT needs a function that returns void.
Arrays build(const std::vector<double>& triangles, int32_t leafSize, int threads)
{
    mqb_tree* tree = nullptr;
    char message[256] = "";
    const int status = mqb_build(triangles.data(), static_cast<int32_t>(triangles.size() / 9), leafSize,
                                 threads, &tree, message, sizeof message);
    EXPECT_EQ(status, MQB_OK) << message;
    int32_t nodeCount = 0, entryCount = 0;
    mqb_tree_sizes(tree, &nodeCount, &entryCount);
    Arrays a;
    a.nodeMin.resize(3 * nodeCount);
    a.nodeMax.resize(3 * nodeCount);
    a.nodes.resize(4 * nodeCount);
    a.triangleIds.resize(entryCount);
    EXPECT_EQ(mqb_tree_copy(tree, a.nodeMin.data(), a.nodeMax.data(), a.nodes.data(), a.triangleIds.data()),
              MQB_OK);
    mqb_tree_free(tree);
    return a;
}

// Each triangle has a random centre in a cube of side 10 and corners at most 0.05 from it on each
// axis, so triangles are small and spread out. With one standard library, the same seed gives the
// same soup.
std::vector<double> randomSoup(int count, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> centre(0.0, 10.0), offset(-0.05, 0.05);
    std::vector<double> t(9 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const double c[3] = {centre(rng), centre(rng), centre(rng)};
        for (int k = 0; k < 9; ++k)
            t[9 * i + k] = c[k % 3] + offset(rng);
    }
    return t;
}

// A flat grid of n x n squares, two triangles each.
std::vector<double> grid(int n)
{
    std::vector<double> t;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double x = i, y = j;
            // Both triangles of a square share the diagonal from (x, y) to (x + 1, y + 1). Since z
            // is 0 throughout, every box is flat on that axis.
            for (double v :
                 {x, y, 0.0, x + 1, y, 0.0, x + 1, y + 1, 0.0, x, y, 0.0, x + 1, y + 1, 0.0, x, y + 1, 0.0})
                t.push_back(v);
        }
    return t;
}

// Walks the tree from node 0 and checks every layout rule; returns a failure text or "".
std::string layoutFault(const Arrays& a, const std::vector<double>& triangles, int32_t leafSize)
{
    const int32_t nodeCount = static_cast<int32_t>(a.nodes.size() / 4);
    const int32_t triangleCount = static_cast<int32_t>(triangles.size() / 9);
    std::vector<int> visits(nodeCount, 0);
    std::vector<int32_t> stack{0};
    // The root takes row 0, so the first pair of children must be rows 1 and 2. Both counters
    // advance in the order of the walk: if node 1 is an inner node its children are 3 and 4, and
    // node 2 gets its pair only after the whole subtree of node 1.
    int32_t nextPair = 1, nextEntry = 0;
    std::vector<int> seen(triangleCount, 0);
    while (!stack.empty())
    {
        const int32_t n = stack.back();
        stack.pop_back();
        // The range test must come first, as it guards the index into visits. The increment marks
        // the node, so a cycle in the links ends the walk with a failure.
        if (n < 0 || n >= nodeCount || visits[n]++)
            return "node " + std::to_string(n) + " out of range or reached twice";
        const int32_t* row = &a.nodes[4 * n];
        double lo[3], hi[3];
        // An inverted infinite box, which the first min and max replace.
        for (int k = 0; k < 3; ++k)
            lo[k] = std::numeric_limits<double>::infinity(), hi[k] = -lo[k];
        if (row[0] >= 0)
        {
            if (row[0] != nextPair || row[1] != row[0] + 1)
                return "node " + std::to_string(n) + " has children " + std::to_string(row[0]) + ", " +
                       std::to_string(row[1]) + "; the next depth-first pair is " + std::to_string(nextPair);
            nextPair += 2;
            const int32_t* l = &a.nodes[4 * row[0]];
            const int32_t* r = &a.nodes[4 * row[1]];
            // The left child starts where its parent does and the right child follows on. For a
            // parent with first 10 and count 7, a left child with 10 and 3 requires a right child
            // with 13 and 4.
            if (l[2] != row[2] || r[2] != l[2] + l[3] || l[3] + r[3] != row[3])
                return "children of node " + std::to_string(n) + " do not tile its entries";
            // The children's stored boxes are enough here, because each is itself checked when its
            // node is popped, down to the triangles in the leaves.
            for (int c : {row[0], row[1]})
                for (int k = 0; k < 3; ++k)
                    lo[k] = std::min(lo[k], a.nodeMin[3 * c + k]),
                    hi[k] = std::max(hi[k], a.nodeMax[3 * c + k]);
            // The right child is pushed first so that the left one is popped first, the order
            // nextPair and nextEntry count in.
            stack.push_back(row[1]);
            stack.push_back(row[0]);
        }
        else
        {
            if (row[2] != nextEntry || row[3] < 1 || row[3] > leafSize)
                return "leaf " + std::to_string(n) +
                       " is not the next depth-first run of 1 to leaf_size entries";
            nextEntry += row[3];
            for (int32_t e = row[2]; e < row[2] + row[3]; ++e)
            {
                const int32_t id = a.triangleIds[e];
                // No triangle may appear twice. Together with the final test that nextEntry equals
                // triangleCount, this makes the entries a permutation of all triangles.
                if (id < 0 || id >= triangleCount || seen[id]++)
                    return "entry " + std::to_string(e) + " is out of range or repeated";
                for (int v = 0; v < 3; ++v)
                    for (int k = 0; k < 3; ++k)
                        lo[k] = std::min(lo[k], triangles[9 * id + 3 * v + k]),
                        hi[k] = std::max(hi[k], triangles[9 * id + 3 * v + k]);
            }
        }
        // Exact comparison is right here: the expected bounds are minima and maxima of input
        // coordinates, with no arithmetic to round them.
        for (int k = 0; k < 3; ++k)
            if (lo[k] != a.nodeMin[3 * n + k] || hi[k] != a.nodeMax[3 * n + k])
                return "box of node " + std::to_string(n) + " is not the exact box of its contents";
    }
    // nextPair ends at one plus two for each inner node reached, so it equals nodeCount only when
    // no row is left over.
    if (nextPair != nodeCount || nextEntry != triangleCount)
        return "rows or entries left unreached";
    return "";
}

TEST(Build, LayoutRulesHoldOnAssortedMeshes)
{
    std::vector<double> duplicates;
    // Position cannot separate 40 equal triangles, yet a leaf may hold only 2, so splitting has to
    // work without any spread.
    for (int i = 0; i < 40; ++i)
        for (double v : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0})
            duplicates.push_back(v);
    std::vector<double> points = randomSoup(300, 3); // zero-area triangles: all three vertices alike
    // Copies the first vertex over the other two. Starting at k = 3 leaves the source values
    // untouched.
    for (size_t t = 0; t < points.size(); t += 9)
        for (int k = 3; k < 9; ++k)
            points[t + k] = points[t + k % 3];
    const struct
    {
        const char* name;
        std::vector<double> triangles;
        int32_t leafSize;
    } cases[] = {
        {"random soup", randomSoup(3000, 1), 4},
        {"random soup, leaves of one", randomSoup(500, 2), 1},
        {"random soup, leaves of 16", randomSoup(500, 2), 16},
        {"grid", grid(30), 4},
        {"duplicates", duplicates, 2},
        {"zero-area triangles", points, 4},
        {"one triangle", randomSoup(1, 4), 4},
        {"two triangles, leaves of one", randomSoup(2, 5), 1},
    };
    for (const auto& c : cases)
    {
        const Arrays a = build(c.triangles, c.leafSize, 2);
        EXPECT_EQ(layoutFault(a, c.triangles, c.leafSize), "") << c.name;
    }
}

// Only the single-threaded tree is walked; the others need no walk of their own because they must
// equal it exactly.
TEST(Build, TreeDoesNotDependOnThreadCount)
{
    // Large enough for subtrees to be handed to other threads.
    const std::vector<double> soup = randomSoup(120000, 7);
    const Arrays one = build(soup, 4, 1);
    EXPECT_EQ(layoutFault(one, soup, 4), "");
    EXPECT_TRUE(build(soup, 4, 2) == one);
    EXPECT_TRUE(build(soup, 4, 5) == one);
}

TEST(Build, LargeLeavesStayLeavesOnEveryThreadCount)
{
    // Nodes big enough for all threads to split them together are still leaves when leaf_size allows.
    const std::vector<double> soup = randomSoup(120000, 8);
    for (int threads : {1, 2})
    {
        EXPECT_EQ(build(soup, 200000, threads).nodes, (std::vector<int32_t>{-1, -1, 0, 120000})) << threads;
        // 120000 triangles exceed one leaf of 100000 but not twice that, so the root is halved by
        // count into two leaves. Three nodes of four values make the 12 checked next, and that
        // ASSERT keeps the reads of rows 1 and 2 in bounds.
        const Arrays split = build(soup, 100000, threads);
        ASSERT_EQ(split.nodes.size(), 12u) << threads;
        EXPECT_EQ(split.nodes[4], -1);
        EXPECT_EQ(split.nodes[8], -1);
        EXPECT_EQ(layoutFault(split, soup, 100000), "");
    }
}

// The one case where a leaf may have count 0. Null is accepted for the triangles and for the entry
// array, as both have no elements.
TEST(Build, EmptyMeshIsOneEmptyLeaf)
{
    mqb_tree* tree = nullptr;
    ASSERT_EQ(mqb_build(nullptr, 0, 4, 1, &tree, nullptr, 0), MQB_OK);
    int32_t nodeCount = -1, entryCount = -1;
    mqb_tree_sizes(tree, &nodeCount, &entryCount);
    EXPECT_EQ(nodeCount, 1);
    EXPECT_EQ(entryCount, 0);
    // Filled with 9 so that the zeros expected below can only come from the copy.
    double lo[3] = {9, 9, 9}, hi[3] = {9, 9, 9};
    int32_t node[4] = {};
    EXPECT_EQ(mqb_tree_copy(tree, lo, hi, node, nullptr), MQB_OK);
    EXPECT_EQ(std::vector<int32_t>(node, node + 4), (std::vector<int32_t>{-1, -1, 0, 0}));
    EXPECT_EQ(std::vector<double>(lo, lo + 3), std::vector<double>(3, 0.0));
    EXPECT_EQ(std::vector<double>(hi, hi + 3), std::vector<double>(3, 0.0));
    mqb_tree_free(tree);
}

TEST(Build, BadArgumentsAreRefusedWithAMessage)
{
    std::vector<double> soup = randomSoup(10, 9);
    std::vector<double> withNan = soup, withInf = soup;
    // Puts the NaN in the y of triangle 6's second vertex; the next line puts the infinity in the
    // first value of triangle 2. The messages must name those triangles.
    withNan[9 * 6 + 4] = std::nan("");
    withInf[9 * 2] = -std::numeric_limits<double>::infinity();
    // The limit keeps 9 values a triangle within 32 bits: 9 x 238609294 is 2147483646, one below
    // the int32_t maximum. The soup holds just 10 triangles, so a count above the limit must be
    // refused before coordinates are read.
    const struct
    {
        const double* triangles;
        int32_t count;
        int32_t leafSize;
        const char* expected;
    } cases[] = {
        {soup.data(), -1, 4, "triangle_count is -1; it must be 0 to 238609294"},
        {soup.data(), MQB_MAX_TRIANGLES + 1, 4, "triangle_count is 238609295; it must be 0 to 238609294"},
        {soup.data(), 10, 0, "leaf_size is 0; it must be 1 or more"},
        {soup.data(), 10, -3, "leaf_size is -3; it must be 1 or more"},
        {nullptr, 10, 4, "triangles is null but triangle_count is 10"},
        {withNan.data(), 10, 4, "triangle 6 has a coordinate that is NaN or infinite"},
        {withInf.data(), 10, 4, "triangle 2 has a coordinate that is NaN or infinite"},
    };
    for (const auto& c : cases)
    {
        mqb_tree* tree = reinterpret_cast<mqb_tree*>(&soup); // must be reset to null
        char message[128] = "";
        EXPECT_EQ(mqb_build(c.triangles, c.count, c.leafSize, 2, &tree, message, sizeof message),
                  MQB_INVALID_ARGUMENT);
        EXPECT_STREQ(message, c.expected);
        EXPECT_EQ(tree, nullptr);
    }
    char tiny[8] = "";
    EXPECT_EQ(mqb_build(soup.data(), 10, 4, 1, nullptr, tiny, sizeof tiny), MQB_INVALID_ARGUMENT);
    EXPECT_STREQ(tiny, "out_tre"); // truncated, still terminated

    mqb_tree* tree = nullptr;
    ASSERT_EQ(mqb_build(soup.data(), 10, 4, 1, &tree, nullptr, 0), MQB_OK);
    // Ten triangles in non-empty leaves give at most 10 leaves and 9 inner nodes, so 20 rows are
    // enough.
    std::vector<double> box(3 * 20);
    std::vector<int32_t> nodes(4 * 20), ids(10);
    // Unlike the empty mesh, this tree has entries, so a null entry array is an error.
    EXPECT_EQ(mqb_tree_copy(tree, box.data(), box.data(), nodes.data(), nullptr), MQB_INVALID_ARGUMENT);
    EXPECT_EQ(mqb_tree_copy(tree, nullptr, box.data(), nodes.data(), ids.data()), MQB_INVALID_ARGUMENT);
    EXPECT_EQ(mqb_tree_copy(nullptr, box.data(), box.data(), nodes.data(), ids.data()), MQB_INVALID_ARGUMENT);
    mqb_tree_free(tree);
    mqb_tree_free(nullptr);
    EXPECT_EQ(mqb_abi(), 1);
}

} // namespace
