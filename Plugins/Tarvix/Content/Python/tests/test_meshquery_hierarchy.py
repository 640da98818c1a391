"""The native hierarchy builder's output obeys the rules the query library relies on, lays the tree out
depth first and agrees with a plain reference of its rules; the checker refuses hierarchies that break them.

The builder tests need libmeshquery_build.so; they are skipped when it cannot be found and
TARVIX_MESHQUERY_BUILD_LIBRARY is not set.
"""

import os
import sys
import unittest
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from tarvix_meshquery import LibraryError, build_hierarchy, check_hierarchy, load_builder  # noqa: E402

_builder_missing = None
try:
    load_builder()
except LibraryError as error:
    if os.environ.get("TARVIX_MESHQUERY_BUILD_LIBRARY"):
        raise
    _builder_missing = f"no meshquery_build library: {error}"
needs_builder = unittest.skipIf(_builder_missing is not None, _builder_missing or "")


def assert_hierarchy_rules(test, triangles, hierarchy, leaf_size):
    """Walk the tree from node 0 and check every rule, independently of the module's own checker."""
    node_min, node_max, nodes, triangle_ids = hierarchy
    test.assertEqual((node_min.dtype, node_max.dtype, nodes.dtype, triangle_ids.dtype),
                     (np.float64, np.float64, np.int32, np.int32))
    for array in hierarchy:
        test.assertTrue(array.flags.c_contiguous)
    test.assertEqual((node_min.shape[1:], node_max.shape[1:], nodes.shape[1:]), ((3,), (3,), (4,)))
    test.assertEqual(len(node_min), len(nodes))
    test.assertEqual(len(node_max), len(nodes))

    for array in hierarchy:
        test.assertEqual(array.ctypes.data % 64, 0, "arrays start on a cache line")

    # Depth-first layout: visiting nodes depth first, left before right, meets the children pairs in row
    # order (1, 3, 5, ...) and the leaf entries in order.
    visits = np.zeros(len(nodes), dtype=int)
    leaf_entries = []
    stack = [0]
    next_pair = 1
    while stack:
        node = stack.pop()
        visits[node] += 1
        left, right, first, count = (int(v) for v in nodes[node])
        if left >= 0:
            test.assertEqual((left, right), (next_pair, next_pair + 1), f"children of node {node}")
            next_pair += 2
            stack += [right, left]
            for child in (left, right):
                test.assertTrue(0 <= child < len(nodes), f"child {child} of node {node}")
                test.assertTrue((node_min[node] <= node_min[child]).all() and (node_max[child] <= node_max[node]).all(),
                                f"box of node {child} outside its parent {node}")
        else:
            test.assertTrue(1 <= count <= leaf_size, f"leaf {node} holds {count}")
            test.assertEqual(first, len(leaf_entries), f"leaf {node} is not the next depth-first run")
            ids = triangle_ids[first:first + count]
            test.assertEqual(len(ids), count)
            leaf_entries.extend(ids.tolist())
            vertices = triangles[ids].reshape(-1, 3)
            test.assertTrue((node_min[node] <= vertices.min(axis=0)).all())
            test.assertTrue((vertices.max(axis=0) <= node_max[node]).all())
    test.assertTrue((visits == 1).all(), "every node is reached exactly once")
    test.assertEqual(sorted(leaf_entries), list(range(len(triangles))), "every triangle sits in one leaf")
    test.assertEqual(leaf_entries, triangle_ids.tolist())
    # The root box is the mesh's exact bounding box (the inside test rejects points outside it).
    np.testing.assert_array_equal(node_min[0], triangles.reshape(-1, 3).min(axis=0))
    np.testing.assert_array_equal(node_max[0], triangles.reshape(-1, 3).max(axis=0))
    check_hierarchy(triangles, *hierarchy)


def reference_hierarchy(triangles, leaf_size):
    """The builder's rules, written plainly node by node (see meshquery/build.h), in the same layout."""
    boxes = np.concatenate([triangles.min(axis=1), triangles.max(axis=1)], axis=1)
    origin = boxes[:, :3].min(axis=0)
    extent = float((boxes[:, 3:].max(axis=0) - origin).max())
    scale = 1.0 / extent if extent > 0 else 1.0
    unit = np.concatenate([(boxes[:, :3] - origin) * scale, (origin - boxes[:, 3:]) * scale], axis=1)
    unit = unit.astype(np.float32)  # minimum corner, negated maximum corner
    rows, ids = {}, []

    def area(b):  # b: (..., 6) float32 boxes
        dx, dy, dz = (-(b[..., 3 + a] + b[..., a]) for a in range(3))
        return dx * dy + dy * dz + dz * dx

    def surface_area_split(orders):
        count = len(orders[0])
        runs = min(count, 16)
        left_counts = np.arange(1, runs) * count // runs
        best = (np.inf, 0, 1)
        for axis in range(3):
            cuts = np.arange(runs + 1) * count // runs
            run_boxes = np.stack([unit[orders[axis][cuts[j]:cuts[j + 1]]].min(axis=0) for j in range(runs)])
            prefix = area(np.minimum.accumulate(run_boxes))[:-1].astype(np.float64)
            suffix = area(np.minimum.accumulate(run_boxes[::-1])[::-1])[1:].astype(np.float64)
            cost = prefix * left_counts + suffix * (count - left_counts)
            j = int(np.argmin(cost))
            if cost[j] < best[0]:
                best = (cost[j], axis, int(left_counts[j]))
        return best[1:]

    def median_split(orders):
        first = [unit[order[0]] for order in orders]
        last = [unit[order[-1]] for order in orders]
        spread = [last[a][a] - last[a][a + 3] - first[a][a] + first[a][a + 3] for a in range(3)]
        return int(np.argmax(spread)), len(orders[0]) // 2

    def build(row, orders, depth):
        count = len(orders[0])
        if count <= leaf_size:
            rows[row] = (-1, -1, len(ids), count)
            ids.extend(orders[0].tolist())
            return boxes[orders[0], :3].min(axis=0), boxes[orders[0], 3:].max(axis=0)
        large = depth < 48 and count > 2 * leaf_size
        axis, left_count = surface_area_split(orders) if large else median_split(orders)
        goes_left = np.zeros(len(triangles), dtype=bool)
        goes_left[orders[axis][:left_count]] = True
        left = next_pair[0]  # the children take the next two rows, depth first
        next_pair[0] += 2
        rows[row] = (left, left + 1, len(ids), count)
        lo_l, hi_l = build(left, [o[goes_left[o]] for o in orders], depth + 1)
        lo_r, hi_r = build(left + 1, [o[~goes_left[o]] for o in orders], depth + 1)
        corners[left], corners[left + 1] = (lo_l, hi_l), (lo_r, hi_r)
        return np.minimum(lo_l, lo_r), np.maximum(hi_l, hi_r)

    next_pair, corners = [1], {}
    orders = [np.argsort(boxes[:, a] + boxes[:, a + 3], kind="stable") for a in range(3)]
    corners[0] = build(0, orders, 0)
    count = len(rows)
    node_min = np.array([corners[r][0] for r in range(count)])
    node_max = np.array([corners[r][1] for r in range(count)])
    return node_min, node_max, np.array([rows[r] for r in range(count)], dtype=np.int32), np.array(ids, dtype=np.int32)


@needs_builder
class BuilderTest(unittest.TestCase):
    def test_tree_is_the_reference_tree(self):
        """Same splits, same layout and the same exact boxes as the plain reference, bit for bit."""
        rng = np.random.default_rng(11)
        x, y = np.meshgrid(np.arange(12.0), np.arange(9.0), indexing="ij")
        corner = np.stack([x.ravel(), y.ravel(), 0.1 * x.ravel() * y.ravel()], axis=1)
        step = [np.array(v) for v in ([0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0])]
        quads = [corner + s for s in step]
        grid = np.concatenate([np.stack(quads[:3], axis=1), np.stack([quads[0], quads[2], quads[3]], axis=1)])
        degenerate = np.concatenate([np.repeat(rng.random((1, 3, 3)), 30, axis=0),  # duplicates
                                     rng.random((40, 1, 3)).repeat(3, axis=1),  # points
                                     rng.random((40, 3, 3)) * [1, 1, 0]])  # flat
        cases = [
            ("random soup", rng.random((1500, 3, 3)), 4),
            ("random soup, leaves of one", rng.random((200, 3, 3)), 1),
            ("random soup, leaves of 7", rng.random((400, 3, 3)) * [100, 1, 0.01], 7),
            ("grid", grid, 4),
            ("grid, leaves of two", grid, 2),
            ("degenerate and duplicate triangles", degenerate, 3),
            # Equal costs everywhere: the first cut wins and peels the tree past depth 48.
            ("identical triangles", np.repeat(rng.random((1, 3, 3)), 300, axis=0), 2),
            ("one triangle", rng.random((1, 3, 3)), 4),
            ("two triangles", rng.random((2, 3, 3)), 1),
            ("two triangles, one leaf", rng.random((2, 3, 3)), 4),
        ]
        for name, triangles, leaf_size in cases:
            with self.subTest(name):
                built = build_hierarchy(triangles, leaf_size)
                expected = reference_hierarchy(triangles, leaf_size)
                for field, got, want in zip(built._fields, built, expected):
                    np.testing.assert_array_equal(got, want, err_msg=field)

    def test_tree_does_not_depend_on_threads(self):
        triangles = np.random.default_rng(2).random((50_000, 3, 3))
        one = build_hierarchy(triangles, max_threads=1)
        for got, want in zip(build_hierarchy(triangles, max_threads=2), one):
            np.testing.assert_array_equal(got, want)

    def test_leaf_size_bounds(self):
        triangles = np.random.default_rng(4).random((9, 3, 3))
        # Leaf sizes past 32 bits are lowered to the largest the library takes: one leaf holds everything.
        for leaf_size in (9, 2**31 - 1, 2**40):
            with self.subTest(leaf_size=leaf_size):
                np.testing.assert_array_equal(build_hierarchy(triangles, leaf_size).nodes, [[-1, -1, 0, 9]])
        # One below the triangle count splits the root.
        self.assertEqual(len(build_hierarchy(triangles, 8).nodes), 3)

    def test_bad_arguments_are_refused(self):
        triangles = np.random.default_rng(3).random((5, 3, 3))
        with_nan = triangles.copy()
        with_nan[3, 1, 2] = np.nan
        with_inf = triangles.copy()
        with_inf[0, 0, 0] = -np.inf
        cases = [
            ("leaf_size", "leaf_size must be 1 or more, not 0", lambda: build_hierarchy(triangles, 0)),
            ("leaf_size", "leaf_size must be an integer", lambda: build_hierarchy(triangles, 2.5)),
            ("max_threads", "max_threads must be 1 or more", lambda: build_hierarchy(triangles, max_threads=0)),
            ("NaN", "triangles: triangle 3 has a coordinate that is NaN or infinite",
             lambda: build_hierarchy(with_nan)),
            ("infinity", "triangles: triangle 0 has a coordinate that is NaN or infinite",
             lambda: build_hierarchy(with_inf)),
            ("shape", r"triangles must have shape \(N, 3, 3\)", lambda: build_hierarchy(triangles[:, :2])),
            ("text", "triangles must hold real numbers", lambda: build_hierarchy(triangles.astype(str))),
        ]
        for name, message, call in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(ValueError, f"^{message}"):
                    call()

    def test_meshes_follow_the_rules(self):
        rng = np.random.default_rng(5)
        one = np.array([[[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]]])
        same_centroid = np.stack([rng.normal(size=(3, 3)) for _ in range(200)])
        same_centroid -= same_centroid.mean(axis=1, keepdims=True)
        flat = rng.random((300, 3, 3))
        flat[:, :, 2] = 4.0
        identical = np.repeat(one, 50, axis=0)
        clustered = np.concatenate([rng.random((500, 3, 3)) * 1e-6, rng.random((20, 3, 3)) * 1e6])
        degenerate = rng.random((100, 1, 3)).repeat(3, axis=1)  # points as zero-area triangles
        cases = [
            ("one triangle", one, 4),
            ("random soup", rng.random((2000, 3, 3)), 4),
            ("random soup, leaves of one", rng.random((300, 3, 3)), 1),
            ("random soup, leaves of 16", rng.random((300, 3, 3)), 16),
            ("all centroids equal", same_centroid, 4),
            ("flat mesh", flat, 4),
            ("identical triangles", identical, 2),
            ("tiny and huge", clustered, 4),
            ("zero-area triangles", degenerate, 4),
            ("exactly one leaf", rng.random((4, 3, 3)), 4),
        ]
        for name, triangles, leaf_size in cases:
            with self.subTest(name):
                triangles = np.ascontiguousarray(triangles, dtype=np.float64)
                assert_hierarchy_rules(self, triangles, build_hierarchy(triangles, leaf_size), leaf_size)

    def test_empty_mesh_is_one_empty_leaf(self):
        node_min, node_max, nodes, triangle_ids = build_hierarchy(np.zeros((0, 3, 3)))
        np.testing.assert_array_equal(nodes, [[-1, -1, 0, 0]])
        self.assertEqual(len(triangle_ids), 0)
        self.assertTrue(np.isfinite(node_min).all() and np.isfinite(node_max).all())

    def test_splits_separate_distant_clusters(self):
        # Two far-apart clusters: a surface area split puts each in its own child of the root.
        rng = np.random.default_rng(9)
        triangles = np.concatenate([rng.random((100, 3, 3)), rng.random((60, 3, 3)) + 100.0])
        node_min, node_max, nodes, triangle_ids = build_hierarchy(triangles)
        left, right = nodes[0, :2]
        sides = sorted([nodes[left, 3], nodes[right, 3]])
        self.assertEqual(sides, [60, 100])
        self.assertLess(node_max[left].max() if node_min[left].min() < 50 else node_max[right].max(), 2.0)


class CheckerTest(unittest.TestCase):
    """Each broken hierarchy is refused with a ValueError naming the argument at fault."""

    def setUp(self):
        # Two triangles; node 0 splits into leaf 1 (triangle 0) and leaf 2 (triangle 1).
        self.triangles = np.array([[[0, 0, 0], [1, 0, 0], [0, 1, 0]],
                                   [[2, 0, 0], [3, 0, 0], [2, 1, 0]]], dtype=np.float64)
        self.node_min = np.array([[0, 0, 0], [0, 0, 0], [2, 0, 0]], dtype=np.float64)
        self.node_max = np.array([[3, 1, 0], [1, 1, 0], [3, 1, 0]], dtype=np.float64)
        self.nodes = np.array([[1, 2, 0, 2], [-1, -1, 0, 1], [-1, -1, 1, 1]], dtype=np.int32)
        self.triangle_ids = np.array([0, 1], dtype=np.int32)

    def arrays(self, **changes):
        arrays = dict(node_min=self.node_min.copy(), node_max=self.node_max.copy(), nodes=self.nodes.copy(),
                      triangle_ids=self.triangle_ids.copy())
        for name, change in changes.items():
            arrays[name] = change(arrays[name])
        return arrays

    def test_valid_hierarchies_pass(self):
        check_hierarchy(self.triangles, **self.arrays())
        # Unreachable rows may hold anything structural; empty leaves need no range.
        extra = self.arrays(nodes=lambda a: np.vstack([a, [[7, 7, -5, 99]]]),
                            node_min=lambda a: np.vstack([a, [[9, 9, 9]]]),
                            node_max=lambda a: np.vstack([a, [[-9, -9, -9]]]))
        check_hierarchy(self.triangles, **extra)
        check_hierarchy(self.triangles, **self.arrays(nodes=lambda a: _set(a, (2, 2), -40, (2, 3), 0)))
        # Integer arrays of other integer types and boxes given as int are converted.
        converted = check_hierarchy(self.triangles, **self.arrays(nodes=lambda a: a.astype(np.int64),
                                                                  node_min=lambda a: a.astype(np.int16)))
        self.assertEqual((converted.nodes.dtype, converted.node_min.dtype), (np.int32, np.float64))

    def test_broken_hierarchies_are_refused(self):
        cases = [
            ("nodes", "wrong row length", dict(nodes=lambda a: a[:, :3])),
            ("nodes", "float values", dict(nodes=lambda a: a.astype(np.float64))),
            ("nodes", "no root", dict(nodes=lambda a: a[:0], node_min=lambda a: a[:0], node_max=lambda a: a[:0])),
            ("nodes", "beyond 32 bits", dict(nodes=lambda a: _set(a.astype(np.int64), (1, 3), 2**40))),
            ("nodes", "left child out of range", dict(nodes=lambda a: _set(a, (0, 0), 3))),
            ("nodes", "right child negative", dict(nodes=lambda a: _set(a, (0, 1), -1))),
            ("nodes", "cycle back to the root", dict(nodes=lambda a: _set(a, (0, 1), 0))),
            ("nodes", "shared child", dict(nodes=lambda a: _set(a, (0, 1), 1))),
            ("nodes", "cycle below the root", dict(nodes=lambda a: _set(a, (2, 0), 0, (2, 1), 1))),
            ("nodes", "leaf range past the end", dict(nodes=lambda a: _set(a, (2, 3), 2))),
            ("nodes", "leaf range before the start", dict(nodes=lambda a: _set(a, (1, 2), -1))),
            ("triangle_ids", "triangle number too large", dict(triangle_ids=lambda a: _set(a, 1, 2))),
            ("triangle_ids", "negative triangle number", dict(triangle_ids=lambda a: _set(a, 0, -1))),
            ("triangle_ids", "float entries", dict(triangle_ids=lambda a: a.astype(np.float32))),
            ("triangle_ids", "two-dimensional", dict(triangle_ids=lambda a: a.reshape(2, 1))),
            ("node_min", "NaN", dict(node_min=lambda a: _set(a, (1, 1), np.nan))),
            ("node_max", "infinity", dict(node_max=lambda a: _set(a, (0, 2), np.inf))),
            ("node_min", "wrong shape", dict(node_min=lambda a: a[:, :2])),
            ("node_max", "row count differs from nodes", dict(node_max=lambda a: a[:2])),
            ("node_min", "text", dict(node_min=lambda a: a.astype(str))),
            ("node_min", "child box below its parent", dict(node_min=lambda a: _set(a, (2, 1), -0.5))),
            ("node_max", "child box above its parent", dict(node_max=lambda a: _set(a, (1, 2), 0.25))),
            ("node_max", "leaf box misses a vertex", dict(node_max=lambda a: _set(a, (2, 0), 2.5, (0, 0), 2.5))),
            ("node_min", "leaf box misses a vertex", dict(node_min=lambda a: _set(a, (1, 1), 0.5))),
        ]
        for name, description, changes in cases:
            with self.subTest(description):
                with self.assertRaisesRegex(ValueError, rf"^{name}\b"):
                    check_hierarchy(self.triangles, **self.arrays(**changes))


def _set(array, *assignments):
    array = array.copy()
    for where, value in zip(assignments[::2], assignments[1::2]):
        array[where] = value
    return array


if __name__ == "__main__":
    unittest.main()
