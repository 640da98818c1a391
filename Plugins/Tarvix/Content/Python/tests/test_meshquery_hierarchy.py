"""The hierarchy builder's output obeys the rules the native library relies on, and the checker refuses
hierarchies that break them."""

import sys
import unittest
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from tarvix_meshquery import build_hierarchy, check_hierarchy  # noqa: E402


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

    visits = np.zeros(len(nodes), dtype=int)
    leaf_entries = []
    stack = [0]
    while stack:
        node = stack.pop()
        visits[node] += 1
        left, right, first, count = (int(v) for v in nodes[node])
        if left >= 0:
            for child in (left, right):
                test.assertTrue(0 <= child < len(nodes), f"child {child} of node {node}")
                test.assertTrue((node_min[node] <= node_min[child]).all() and (node_max[child] <= node_max[node]).all(),
                                f"box of node {child} outside its parent {node}")
                stack.append(child)
        else:
            test.assertTrue(1 <= count <= leaf_size, f"leaf {node} holds {count}")
            ids = triangle_ids[first:first + count]
            test.assertEqual(len(ids), count)
            leaf_entries.extend(ids.tolist())
            vertices = triangles[ids].reshape(-1, 3)
            test.assertTrue((node_min[node] <= vertices.min(axis=0)).all())
            test.assertTrue((vertices.max(axis=0) <= node_max[node]).all())
    test.assertTrue((visits == 1).all(), "every node is reached exactly once")
    test.assertEqual(sorted(leaf_entries), list(range(len(triangles))), "every triangle sits in one leaf")
    # The root box is the mesh's exact bounding box (the inside test rejects points outside it).
    np.testing.assert_array_equal(node_min[0], triangles.reshape(-1, 3).min(axis=0))
    np.testing.assert_array_equal(node_max[0], triangles.reshape(-1, 3).max(axis=0))
    check_hierarchy(triangles, *hierarchy)


class BuilderTest(unittest.TestCase):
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
