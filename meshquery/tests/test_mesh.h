// Test helpers: a mesh with its hierarchy in the layout mi_cpu_query reads, a tiny median-split
// builder, a deliberately deep chain-shaped hierarchy, and a call wrapper.
#pragma once

#include "meshquery/meshquery.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace meshquery_test
{

using Point = std::array<double, 3>;

// Node i owns entries 3i to 3i + 2 of both box arrays and 4i to 4i + 3 of nodes, so these arrays
// must grow together, as addNode does. The builders put the root at node 0. A leaf has children -1
// and names a range of ids; an inner node has first and count 0.
struct TestMesh
{
    std::vector<double> triangles; // 9 per triangle
    std::vector<double> nodeMin;   // 3 per node
    std::vector<double> nodeMax;   // 3 per node
    std::vector<int32_t> nodes;    // left, right, first, count
    std::vector<int32_t> ids;

    int triangleCount() const { return static_cast<int>(triangles.size() / 9); }

    int addNode(Point lo, Point hi, int32_t left, int32_t right, int32_t first, int32_t count)
    {
        nodeMin.insert(nodeMin.end(), lo.begin(), lo.end());
        nodeMax.insert(nodeMax.end(), hi.begin(), hi.end());
        nodes.insert(nodes.end(), {left, right, first, count});
        return static_cast<int>(nodes.size() / 4) - 1;
    }

    // Needed because a parent is stored before its children, whose indices are not known at that
    // point.
    void setChildren(int node, int32_t left, int32_t right)
    {
        nodes[4 * node] = left;
        nodes[4 * node + 1] = right;
    }

    // Appends a leaf over the given triangles with their exact bounding box.
    int addLeaf(const std::vector<int32_t>& tris)
    {
        const auto [lo, hi] = bounds(tris);
        // Taken before the ids are appended, so it points at the leaf's own first entry.
        const int first = static_cast<int>(ids.size());
        ids.insert(ids.end(), tris.begin(), tris.end());
        return addNode(lo, hi, -1, -1, first, static_cast<int32_t>(tris.size()));
    }

    std::pair<Point, Point> bounds(const std::vector<int32_t>& tris) const
    {
        // The box starts inside out so that the first vertex replaces both corners; an empty list
        // returns it that way.
        Point lo{1e300, 1e300, 1e300};
        Point hi{-1e300, -1e300, -1e300};
        for (int32_t t : tris)
            for (int v = 0; v < 3; ++v)
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], triangles[9 * t + 3 * v + a]);
                    hi[a] = std::max(hi[a], triangles[9 * t + 3 * v + a]);
                }
        return {lo, hi};
    }
};

inline void addTriangle(std::vector<double>& soup, Point a, Point b, Point c)
{
    soup.insert(soup.end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
}

namespace detail
{
// Stores the subtree over order[begin, end) and returns the index of its top node. leafSize must
// be at least 1, or a single triangle would be split without end.
inline int buildRange(TestMesh& mesh, std::vector<int32_t>& order, size_t begin, size_t end, size_t leafSize)
{
    std::vector<int32_t> tris(order.begin() + begin, order.begin() + end);
    if (end - begin <= leafSize)
        return mesh.addLeaf(tris);
    const auto [lo, hi] = mesh.bounds(tris);
    // Adding the node before the recursion is what gives the root index 0.
    const int node = mesh.addNode(lo, hi, 0, 0, 0, 0);
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis])
            axis = a;
    // The sum of the three corners is left undivided, since only the order of the values counts.
    auto centroid = [&](int32_t t)
    {
        const double* r = &mesh.triangles[9 * t];
        return r[axis] + r[3 + axis] + r[6 + axis];
    };
    // nth_element only partitions: no triangle before mid has a larger centroid than one after it.
    // With 10 triangles and leaves of 4, the ranges are 5 and 5, then 2 and 3 in each half, giving
    // 7 nodes.
    const size_t mid = (begin + end) / 2;
    std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                     [&](int32_t x, int32_t y) { return centroid(x) < centroid(y); });
    const int left = buildRange(mesh, order, begin, mid, leafSize);
    const int right = buildRange(mesh, order, mid, end, leafSize);
    mesh.setChildren(node, left, right);
    return node;
}
} // namespace detail

// Balanced hierarchy: split at the median centroid along the longest box axis.
inline TestMesh buildHierarchy(std::vector<double> triangles, size_t leafSize = 4)
{
    TestMesh mesh;
    mesh.triangles = std::move(triangles);
    // Only this order is shuffled; the triangles stay in place, so a triangle has the same number
    // in each hierarchy over the same input.
    std::vector<int32_t> order(mesh.triangleCount());
    std::iota(order.begin(), order.end(), 0);
    detail::buildRange(mesh, order, 0, order.size(), leafSize);
    return mesh;
}

// A hierarchy as deep as the mesh is large: each inner node has a one-triangle leaf on the left
// and the rest of the mesh on the right.
inline TestMesh chainHierarchy(std::vector<double> triangles)
{
    TestMesh mesh;
    mesh.triangles = std::move(triangles);
    const int count = mesh.triangleCount();
    std::vector<int32_t> rest(count);
    std::iota(rest.begin(), rest.end(), 0);
    int parent = -1;
    for (int t = 0; t < count; ++t)
    {
        int node;
        if (t + 1 == count)
            node = mesh.addLeaf({t});
        else
        {
            const auto [lo, hi] = mesh.bounds(std::vector<int32_t>(rest.begin() + t, rest.end()));
            node = mesh.addNode(lo, hi, 0, 0, 0, 0);
            const int leaf = mesh.addLeaf({t});
            // The right child does not exist yet; the next round patches it into this node. Three
            // triangles give node 0 with children 1 and 2, and node 2 with children 3 and 4.
            mesh.setChildren(node, leaf, 0);
        }
        if (parent >= 0)
            mesh.nodes[4 * parent + 1] = node;
        parent = node;
    }
    return mesh;
}

struct Queries
{
    std::vector<double> points;
    std::vector<double> aux;
    std::vector<double> maxDistances;

    int count() const { return static_cast<int>(points.size() / 3); }

    // Extends the three arrays in step even when aux and the limit are left out, so entry i of
    // each belongs to the same query.
    void add(Point p, Point a = {0, 0, 0}, double maxDistance = 0.0)
    {
        points.insert(points.end(), p.begin(), p.end());
        aux.insert(aux.end(), a.begin(), a.end());
        maxDistances.push_back(maxDistance);
    }
};

struct Answers
{
    int returned = 0;
    std::vector<double> distances;
    std::vector<int64_t> indices;
};

inline Answers runQueries(const TestMesh& mesh, int mode, const Queries& queries, double epsilon = 0.0,
                          int maxThreads = 1)
{
    Answers out;
    // The call receives bare pointers and the query count, so both outputs need their full size
    // beforehand.
    out.distances.assign(queries.count(), -7.0);
    out.indices.assign(queries.count(), -7);
    out.returned =
        mi_cpu_query(mode, mesh.triangles.data(), mesh.nodeMin.data(), mesh.nodeMax.data(), mesh.nodes.data(),
                     mesh.ids.data(), mesh.triangleCount(), queries.points.data(), queries.aux.data(),
                     queries.maxDistances.data(), queries.count(), epsilon, maxThreads, out.distances.data(),
                     out.indices.data());
    return out;
}

} // namespace meshquery_test
