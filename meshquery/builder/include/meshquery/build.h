/*
 * meshquery/build.h - builds the bounding volume hierarchy that mi_cpu_query walks.
 *
 * libmeshquery_build is a separate library beside libmeshquery: callers that build their own
 * hierarchy need only libmeshquery, and libmeshquery never needs this one.
 *
 * A build is three steps: mqb_build makes a tree, mqb_tree_sizes tells how many rows its arrays
 * have, mqb_tree_copy writes them into arrays the caller allocated, and mqb_tree_free releases the
 * tree. The arrays are exactly those of meshquery.h (node_min, node_max, nodes, triangle_ids).
 *
 *
 * THE TREE
 *
 *   Nodes holding more than leaf_size triangles are split in two; the others become leaves. Each
 *   split cuts the node's triangles, in the order of their centroids along one axis, into a left
 *   and a right part:
 *   - nodes at depths 0 to 47 (the root is at 0) holding more than 2 * leaf_size triangles:
 *     along each axis the triangles are cut into min(count, 16) runs of nearly equal size (run j starts at
 *     j * count / runs) and the cut between two runs with the lowest surface area cost,
 *     area(left box) * left count + area(right box) * right count, wins (boxes in single
 *     precision in the unit cube around the mesh; the first lowest cost along an axis, and the
 *     first axis among equal costs);
 *   - other nodes are halved by count (left gets count / 2) along the axis where the centroids
 *     spread the most.
 *   Centroid order is the order of (min + max) of each triangle's box, ties by triangle number.
 *   The tree depends only on the triangles and leaf_size, never on the number of threads.
 *
 *
 * THE LAYOUT
 *
 *   Node 0 is the root. The two children of an inner node are adjacent rows (right = left + 1),
 *   and the pairs are numbered in depth-first order (a node's subtree occupies the rows after its
 *   pair, the left subtree before the right), so a walk down the nearer child mostly reads
 *   neighbouring rows. Leaf entries are in depth-first order too: each node's first and count give
 *   the run of triangle_ids its subtree covers (inner nodes included; the query library reads them
 *   only for leaves). Boxes are the exact bounds of the vertices below each node.
 *   An empty mesh gives one empty leaf (-1, -1, 0, 0) with a zero box and no entries.
 */
#ifndef MESHQUERY_BUILD_H
#define MESHQUERY_BUILD_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(MESHQUERY_BUILD_BUILDING)
#define MESHQUERY_BUILD_API __declspec(dllexport)
#else
#define MESHQUERY_BUILD_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define MESHQUERY_BUILD_API __attribute__((visibility("default")))
#else
#define MESHQUERY_BUILD_API
#endif

/* The declarations keep the layout of a C header. */
/* clang-format off */
#ifdef __cplusplus
extern "C" {
#endif

/* Results of mqb_build and mqb_tree_copy. */
#define MQB_OK 0
#define MQB_INVALID_ARGUMENT 1  /* a null pointer, a count or leaf size out of range, NaN or infinity */
#define MQB_OUT_OF_MEMORY 2

/* The most triangles a tree takes: the query library's own limit (see meshquery.h). */
#define MQB_MAX_TRIANGLES 238609294

/* A built tree; opaque. */
typedef struct mqb_tree mqb_tree;

/*
 * Returns the version of the interface described in this header: 1.
 */
MESHQUERY_BUILD_API int mqb_abi(void);

/*
 * Builds the tree over triangle_count triangles.
 *
 *   triangles       9 doubles per triangle (V0, V1, V2), finite; may be null when the count is 0.
 *   triangle_count  0 to MQB_MAX_TRIANGLES.
 *   leaf_size       the most triangles a leaf holds, 1 or more.
 *   max_threads     upper bound on the threads used, the calling thread included; 0 or less
 *                   means one. Large subtrees are built in parallel; the tree is the same.
 *   out_tree        receives the tree on success, null on failure.
 *   message         receives a description of a failure (NUL-terminated, truncated to
 *                   message_size bytes); may be null. Left untouched on success.
 *
 * Returns MQB_OK, MQB_INVALID_ARGUMENT or MQB_OUT_OF_MEMORY. The input is only read.
 */
MESHQUERY_BUILD_API int mqb_build(const double* triangles, int32_t triangle_count, int32_t leaf_size,
                                  int max_threads, mqb_tree** out_tree, char* message, size_t message_size);

/*
 * The row counts of the tree's arrays: node_count rows of node_min, node_max and nodes, and
 * entry_count leaf entries (the number of triangles). Either pointer may be null.
 */
MESHQUERY_BUILD_API void mqb_tree_sizes(const mqb_tree* tree, int32_t* node_count, int32_t* entry_count);

/*
 * Writes the tree into caller arrays of the sizes mqb_tree_sizes gives:
 *   node_min, node_max  double[3 * node_count]
 *   nodes               int32_t[4 * node_count]  (left, right, first, count)
 *   triangle_ids        int32_t[entry_count]      (may be null when entry_count is 0)
 * Returns MQB_OK, MQB_INVALID_ARGUMENT when tree or a needed array is null, or MQB_OUT_OF_MEMORY.
 */
MESHQUERY_BUILD_API int mqb_tree_copy(const mqb_tree* tree, double* node_min, double* node_max, int32_t* nodes,
                                      int32_t* triangle_ids);

/*
 * Releases a tree; null is ignored.
 */
MESHQUERY_BUILD_API void mqb_tree_free(mqb_tree* tree);

#ifdef __cplusplus
}
#endif
/* clang-format on */

#endif /* MESHQUERY_BUILD_H */
