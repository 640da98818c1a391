/*
 * meshquery.h - bulk geometric queries against one triangle mesh.
 *
 * meshquery answers large batches of closest-point, ray, segment and inside
 * queries against a triangle soup and a bounding volume hierarchy that the
 * caller builds. A call spreads its queries over several threads and returns
 * when every query is answered. The library has no state, no configuration and
 * no initialisation: everything is passed as arguments, and nothing is kept
 * after a call returns.
 *
 * Results are exact and reproducible: the same inputs give bit-identical
 * outputs on every call, whatever the number of threads.
 *
 *
 * NUMBERS AND UNITS
 *
 *   Floating-point values are IEEE 754 doubles. Counts and indices passed in
 *   are 32-bit signed integers; triangle numbers passed out are 64-bit signed.
 *   Coordinates and distances are in the caller's length unit (the library
 *   never converts units). All arrays are dense, row after row, no padding.
 *
 *
 * THE MESH
 *
 *   triangles     double[3 * 3 * T]  row t: V0 (x, y, z), V1 (x, y, z), V2 (x, y, z)
 *                                    of triangle number t, vertices in stored order.
 *   node_min      double[3 * N]      row n: minimum corner (x, y, z) of node n's box.
 *   node_max      double[3 * N]      row n: maximum corner (x, y, z) of node n's box.
 *   nodes         int32_t[4 * N]     row n: left, right, first, count.
 *   triangle_ids  int32_t[E]         leaf entries; each is a row of `triangles`.
 *
 *   Node 0 is the root; every query starts there.
 *   - Inner node: left >= 0. `left` and `right` are the rows of its two
 *     children; `first` and `count` are not read.
 *   - Leaf: left < 0. It owns the `count` entries triangle_ids[first] ..
 *     triangle_ids[first + count - 1]; `right` is not read. A leaf with
 *     count <= 0 holds no triangles.
 *   - Each node's box encloses its children's boxes and its leaf triangles;
 *     the root's box encloses the whole mesh (mode 3 answers "outside" for
 *     any point outside the root box without further work).
 *   - The child links form a tree, and every child row and every entry of
 *     `triangle_ids` is valid.
 *
 *   The library checks none of this. A malformed hierarchy or a null or
 *   short array that a mode reads is the caller's fault and may crash the
 *   process; NaN input gives unspecified results.
 *
 *   Limits: element positions are defined in 32-bit arithmetic, so triangle
 *   numbers must stay below 238,609,295 (9 values a row), node rows below
 *   536,870,912 (4 values a row) and query rows below 715,827,883 (3 values a
 *   row).
 *
 *
 * THE QUERIES
 *
 *   points         double[3 * point_count]  the query point (x, y, z); the ray
 *                                           origin in mode 1, the segment start
 *                                           in mode 2.
 *   aux_vectors    double[3 * point_count]  mode 1: the ray direction (not
 *                                           normalised); mode 2: the segment
 *                                           end point. Not read otherwise.
 *   max_distances  double[point_count]      mode 1: the farthest ray parameter
 *                                           accepted (may be +infinity). Not
 *                                           read otherwise.
 *   out_distances  double[point_count]      written: each query's result value.
 *   out_indices    int64_t[point_count]     written: the triangle number that
 *                                           produced the result, or -1.
 *
 *   Arrays that the chosen mode does not read may be null.
 *
 *
 * MODES
 *
 *   0  Closest point. out_distances[i] = unsigned distance from points[i] to
 *      the nearest triangle; out_indices[i] = that triangle. Among triangles
 *      at exactly the same distance the smaller triangle number wins. With no
 *      reachable triangle (every leaf empty) the answer is +infinity and -1.
 *      `epsilon` is not used.
 *
 *   1  Ray hit. The ray is points[i] + t * aux_vectors[i]. out_distances[i] =
 *      the parameter t of the nearest hit with epsilon < t <= max_distances[i],
 *      or +infinity on a miss; out_indices[i] = the hit triangle, or -1.
 *      A hit exactly at max_distances[i] counts. A ray starting on a triangle
 *      hits it at t of about 0 (rounding may make it slightly positive), so a
 *      small positive epsilon makes the ray ignore the triangle it starts on.
 *      Triangles are hit from both sides.
 *      t is a distance only when the direction has unit length (a direction
 *      of length 2 gives half the distance). Among hits at exactly the same t
 *      the first one met in the hierarchy wins.
 *
 *   2  Segment distance. out_distances[i] = distance from the segment
 *      points[i] -> aux_vectors[i] to the mesh: 0 when the segment crosses a
 *      triangle farther than epsilon from its start, else the smallest
 *      distance between the segment and any triangle; out_indices[i] = the
 *      crossed (nearest along the segment) or the nearest triangle. A segment
 *      no longer than epsilon gives exactly the mode 0 answer for its start.
 *
 *   3  Inside test. out_distances[i] = 1.0 when points[i] is inside the closed
 *      mesh, else 0.0, decided by the parity of crossings of a ray cast from
 *      the point in one fixed direction, about (0.8398, 0.3119, 0.4443). Hits
 *      at t <= epsilon are ignored; sorted by t, a hit no more than
 *      8 * epsilon beyond the previous one belongs to the same crossing (so a
 *      ray through a shared edge or vertex crosses once). out_indices[i] = the
 *      nearest triangle hit by that ray (also when the point is outside), or
 *      -1. Points outside the root box (its surface counts as inside) give 0.0
 *      and -1 without casting the ray.
 *
 *   Any other mode gives +infinity and -1 for every query.
 *
 *
 * THREADS
 *
 *   A call runs on T threads, the calling thread included:
 *     T = 1                                  if point_count < 32,
 *     T = max(1, min(max_threads, point_count))  otherwise.
 *   So small batches never start a thread, max_threads <= 0 means one thread,
 *   and there are never more threads than queries. Queries are handed out one
 *   at a time, in increasing order, to whichever thread asks first; no answer
 *   depends on T or on the thread that computed it. The call joins every
 *   thread before it returns, so the outputs may be used at once.
 *
 *   mi_cpu_query may be called from any thread, also concurrently: calls are
 *   independent, provided they do not share output arrays. Inputs are only
 *   read; each output slot is written once, by one thread.
 */
#ifndef MESHQUERY_MESHQUERY_H
#define MESHQUERY_MESHQUERY_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(MESHQUERY_BUILDING)
#define MESHQUERY_API __declspec(dllexport)
#else
#define MESHQUERY_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define MESHQUERY_API __attribute__((visibility("default")))
#else
#define MESHQUERY_API
#endif

/* The declarations keep the layout of a C header. */
/* clang-format off */
#ifdef __cplusplus
extern "C" {
#endif

/*
 * Returns the version of the query interface described in this header: 1.
 */
MESHQUERY_API int mi_cpu_abi(void);

/*
 * Answers point_count queries of one mode against one mesh.
 *
 *   mode           0 closest point, 1 ray hit, 2 segment distance,
 *                  3 inside test; anything else answers +infinity and -1.
 *   triangles      triangle vertices, 9 doubles per triangle.
 *   node_min       node box minimum corners, 3 doubles per node.
 *   node_max       node box maximum corners, 3 doubles per node.
 *   nodes          node records (left, right, first, count), 4 per node.
 *   triangle_ids   leaf entries, rows of `triangles`.
 *   mesh_size      only its sign is used: 0 or less means an empty mesh
 *                  (the number of triangles or of nodes both serve).
 *   points         query points, 3 doubles per query.
 *   aux_vectors    mode 1 ray directions, mode 2 segment end points,
 *                  3 doubles per query; may be null in modes 0 and 3.
 *   max_distances  mode 1 farthest accepted ray parameter, 1 per query;
 *                  may be null in modes 0, 2 and 3.
 *   point_count    number of queries.
 *   epsilon        tolerance in length units (or ray-parameter units):
 *                  mode 1 ignores hits at t <= epsilon; mode 2 treats a
 *                  segment of length <= epsilon as its start point and ignores
 *                  crossings within epsilon of the start; mode 3 ignores hits
 *                  at t <= epsilon and merges hits within 8 * epsilon of the
 *                  previous one. Mode 0 does not use it.
 *   max_threads    upper bound on the number of threads, calling thread
 *                  included (see THREADS above).
 *   out_distances  receives one double per query.
 *   out_indices    receives one triangle number (or -1) per query.
 *
 * Returns:
 *   T >= 1  the number of threads that worked on the call. With
 *           point_count <= 0 and a non-empty mesh nothing is written and the
 *           call returns 1.
 *   0       the mesh is empty (mesh_size <= 0): every query gets 0.0 (mode 3)
 *           or +infinity (other modes) and -1; no other array is read.
 *   -1      a thread could not be started or working memory could not be
 *           obtained; every started thread has been joined, and the outputs
 *           are incomplete and must not be used.
 */
MESHQUERY_API int mi_cpu_query(int mode, const double* triangles, const double* node_min,
                               const double* node_max, const int32_t* nodes, const int32_t* triangle_ids,
                               int mesh_size, const double* points, const double* aux_vectors,
                               const double* max_distances, int point_count, double epsilon, int max_threads,
                               double* out_distances, int64_t* out_indices);

#ifdef __cplusplus
}
#endif
/* clang-format on */

#endif /* MESHQUERY_MESHQUERY_H */
