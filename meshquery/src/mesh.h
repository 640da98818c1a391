// Read access to the caller's mesh arrays (layout in meshquery.h), the traversal stack and hit
// list types, and prefetch hints for the rows a traversal will read next.
#pragma once

#include "geometry.h"
#include "inline_stack.h"

#include <cstdint>

namespace meshquery
{

struct Mesh
{
    const double* triangles;
    const double* nodeMin;
    const double* nodeMax;
    const int32_t* nodes;
    const int32_t* triangleIds;
    double epsilon;
};

// Row positions are computed in 64 bits, so no row number of the 32-bit inputs can overflow them.
inline const int32_t* nodeRecord(const Mesh& mesh, int32_t n)
{
    return mesh.nodes + 4 * static_cast<int64_t>(n);
}

inline Vec3 boxLo(const Mesh& mesh, int32_t n)
{
    return load3(mesh.nodeMin + 3 * static_cast<int64_t>(n));
}

inline Vec3 boxHi(const Mesh& mesh, int32_t n)
{
    return load3(mesh.nodeMax + 3 * static_cast<int64_t>(n));
}

struct Triangle
{
    Vec3 v0, v1, v2;
};

inline Triangle triangleAt(const Mesh& mesh, int32_t t)
{
    const double* row = mesh.triangles + 9 * static_cast<int64_t>(t);
    return {load3(row), load3(row + 3), load3(row + 6)};
}

// A node waiting on the traversal stack with the box value computed when it was pushed (squared
// box distance or ray entry parameter). The box tests are pure, so this is the value the node
// would get if it were tested again when popped.
struct PendingNode
{
    int32_t node;
    double key;
};

// Inline capacities: a binned hierarchy of a few million triangles is far shallower than the
// stack, and a parity ray rarely crosses more surfaces than the hit list holds. Deeper trees and
// longer hit lists move to the heap.
using NodeStack = InlineStack<PendingNode, 128>;
using HitList = InlineStack<double, 64>;

// Hints that an address will be read soon. A hint only, it never changes a result.
inline void prefetch(const void* address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

inline void prefetchNode(const Mesh& mesh, int32_t n)
{
    prefetch(nodeRecord(mesh, n));
}

// Box rows are 24 bytes and may span two cache lines.
inline void prefetchBox(const Mesh& mesh, int32_t n)
{
    const double* lo = mesh.nodeMin + 3 * static_cast<int64_t>(n);
    const double* hi = mesh.nodeMax + 3 * static_cast<int64_t>(n);
    prefetch(lo);
    prefetch(lo + 2);
    prefetch(hi);
    prefetch(hi + 2);
}

// Triangle rows are 72 bytes and may span two cache lines.
inline void prefetchTriangles(const Mesh& mesh, const int32_t* ids, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
    {
        const double* row = mesh.triangles + 9 * static_cast<int64_t>(ids[k]);
        prefetch(row);
        prefetch(row + 8);
    }
}

} // namespace meshquery
