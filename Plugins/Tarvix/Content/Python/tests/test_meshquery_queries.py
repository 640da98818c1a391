"""Every query mode through MeshQuery against a brute-force numpy computation over all triangles.

The references use other formulas than the library (plane projection with edge sign tests, plane
crossing for rays and segments, winding numbers for inside), so shared mistakes are unlikely.
Needs libmeshquery.so and libmeshquery_build.so; skipped when one cannot be found and its variable
(TARVIX_MESHQUERY_LIBRARY, TARVIX_MESHQUERY_BUILD_LIBRARY) is not set.
"""

import os
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from tarvix_meshquery import LibraryError, MeshQuery, load_builder, load_library  # noqa: E402

TOLERANCE = 1e-9


def setUpModule():
    for load, variable in ((load_library, "TARVIX_MESHQUERY_LIBRARY"),
                           (load_builder, "TARVIX_MESHQUERY_BUILD_LIBRARY")):
        try:
            load()
        except LibraryError as error:
            if os.environ.get(variable):
                raise
            raise unittest.SkipTest(f"no meshquery library: {error}")


def closed_ball(n=5):
    """A closed, bumpy, non-convex ball of 12 n^2 outward-wound triangles around the origin, radius about 1."""
    steps = np.linspace(-1.0, 1.0, n + 1)
    u, v = np.meshgrid(steps, steps, indexing="ij")
    faces = []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            grid = np.empty((n + 1, n + 1, 3))
            grid[..., axis] = sign
            grid[..., (axis + 1) % 3] = u
            grid[..., (axis + 2) % 3] = v
            a, b, c, d = grid[:-1, :-1], grid[1:, :-1], grid[1:, 1:], grid[:-1, 1:]
            pair = [np.stack([a, b, c], axis=2).reshape(-1, 3, 3), np.stack([a, c, d], axis=2).reshape(-1, 3, 3)]
            faces += [f if sign > 0 else f[:, ::-1] for f in pair]  # wound outwards, as winding numbers need
    cube = np.concatenate(faces)
    unit = cube / np.linalg.norm(cube, axis=2, keepdims=True)
    bumps = 1.0 + 0.2 * np.sin(5 * unit[..., 0] + 1) * np.cos(4 * unit[..., 1])
    return unit * bumps[..., None]


# Brute-force references over every (query, triangle) pair --------------------------------------------

def _dot(a, b):
    return (a * b).sum(axis=-1)


def _point_segment(p, a, b):
    e = b - a
    length2 = _dot(e, e)
    s = np.clip(_dot(p - a, e) / np.where(length2 > 0, length2, 1.0), 0.0, 1.0)
    return np.linalg.norm(p - (a + s[..., None] * e), axis=-1)


def _inside_triangle(x, v0, v1, v2, normal):
    """Whether points x in the triangle's plane lie within it (edge sign tests)."""
    return ((_dot(np.cross(v1 - v0, x - v0), normal) >= 0) & (_dot(np.cross(v2 - v1, x - v1), normal) >= 0)
            & (_dot(np.cross(v0 - v2, x - v2), normal) >= 0))


def point_triangle_distances(points, triangles):
    p = points[:, None, :]
    v0, v1, v2 = triangles[None, :, 0], triangles[None, :, 1], triangles[None, :, 2]
    normal = np.cross(v1 - v0, v2 - v0)
    unit = normal / np.linalg.norm(normal, axis=-1, keepdims=True)
    height = _dot(p - v0, unit)
    projected = p - height[..., None] * unit
    edges = np.minimum(np.minimum(_point_segment(p, v0, v1), _point_segment(p, v1, v2)), _point_segment(p, v2, v0))
    return np.where(_inside_triangle(projected, v0, v1, v2, normal), np.abs(height), edges)


def ray_parameters(origins, directions, triangles):
    """Ray parameter of each (ray, triangle) hit, +inf for a miss."""
    o, d = origins[:, None, :], directions[:, None, :]
    v0, v1, v2 = triangles[None, :, 0], triangles[None, :, 1], triangles[None, :, 2]
    normal = np.cross(v1 - v0, v2 - v0)
    with np.errstate(divide="ignore", invalid="ignore"):
        t = _dot(v0 - o, normal) / _dot(d, normal)
    hit = np.isfinite(t) & _inside_triangle(o + t[..., None] * d, v0, v1, v2, normal)
    return np.where(hit, t, np.inf)


def _segment_segment(p0, p1, q0, q1):
    """Distance between segments: the nearest endpoint pairing, or the lines' distance when the lines'
    nearest points fall inside both segments."""
    ends = np.minimum.reduce([_point_segment(p0, q0, q1), _point_segment(p1, q0, q1),
                              _point_segment(q0, p0, p1), _point_segment(q1, p0, p1)])
    d1, d2, r = p1 - p0, q1 - q0, p0 - q0
    a, e, b, c, f = _dot(d1, d1), _dot(d2, d2), _dot(d1, d2), _dot(d1, r), _dot(d2, r)
    denom = a * e - b * b
    with np.errstate(divide="ignore", invalid="ignore"):
        s = (b * f - c * e) / denom
        t = (a * f - b * c) / denom
    interior = (denom > 1e-12 * a * e) & (s >= 0) & (s <= 1) & (t >= 0) & (t <= 1)
    lines = np.linalg.norm((p0 + s[..., None] * d1) - (q0 + t[..., None] * d2), axis=-1)
    return np.where(interior, np.minimum(lines, ends), ends)


def segment_triangle_distances(starts, ends, triangles):
    a, b = starts[:, None, :], ends[:, None, :]
    v0, v1, v2 = triangles[None, :, 0], triangles[None, :, 1], triangles[None, :, 2]
    normal = np.cross(v1 - v0, v2 - v0)
    ha, hb = _dot(a - v0, normal), _dot(b - v0, normal)
    with np.errstate(divide="ignore", invalid="ignore"):
        crossing = a + (ha / (ha - hb))[..., None] * (b - a)
    crosses = (ha * hb <= 0) & (ha != hb) & _inside_triangle(crossing, v0, v1, v2, normal)
    near = np.minimum.reduce([
        point_triangle_distances(starts, triangles), point_triangle_distances(ends, triangles),
        _segment_segment(a, b, v0, v1), _segment_segment(a, b, v1, v2), _segment_segment(a, b, v2, v0)])
    return np.where(crosses, 0.0, near)


def winding_numbers(points, triangles):
    a = triangles[None, :, 0] - points[:, None, :]
    b = triangles[None, :, 1] - points[:, None, :]
    c = triangles[None, :, 2] - points[:, None, :]
    la, lb, lc = (np.linalg.norm(x, axis=-1) for x in (a, b, c))
    numerator = _dot(a, np.cross(b, c))
    denominator = la * lb * lc + _dot(a, b) * lc + _dot(b, c) * la + _dot(c, a) * lb
    return (2 * np.arctan2(numerator, denominator)).sum(axis=1) / (4 * np.pi)


def random_directions(rng, count):
    d = rng.normal(size=(count, 3))
    return d / np.linalg.norm(d, axis=1, keepdims=True)


# Tests -----------------------------------------------------------------------------------------------

class QueryModesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        rng = np.random.default_rng(11)
        cls.rng = rng
        cls.ball = closed_ball()
        cls.soup = rng.random((250, 3, 3)) * 2 - 1
        cls.meshes = {"closed ball": MeshQuery(cls.ball), "random soup": MeshQuery(cls.soup, leaf_size=2)}
        cls.meshes_triangles = {"closed ball": cls.ball, "random soup": cls.soup}

    def assert_answers(self, distances, indices, reference):
        """Distances match the nearest reference value; each index names a triangle at that distance."""
        expected = reference.min(axis=1)
        missed = ~np.isfinite(expected)
        np.testing.assert_array_equal(np.isfinite(distances), ~missed)
        np.testing.assert_array_equal(indices[missed], -1)
        hit = ~missed
        np.testing.assert_allclose(distances[hit], expected[hit], rtol=0, atol=TOLERANCE)
        chosen = reference[np.flatnonzero(hit), indices[hit]]
        np.testing.assert_allclose(chosen, distances[hit], rtol=0, atol=TOLERANCE)

    def test_closest_points(self):
        points = self.rng.uniform(-1.5, 1.5, size=(300, 3))
        for name, mq in self.meshes.items():
            with self.subTest(name):
                distances, indices = mq.closest_points(points)
                self.assertEqual((distances.dtype, indices.dtype), (np.float64, np.int64))
                self.assert_answers(distances, indices,
                                    point_triangle_distances(points, self.meshes_triangles[name]))

    def test_ray_hits(self):
        origins = self.rng.uniform(-1.5, 1.5, size=(300, 3))
        directions = random_directions(self.rng, 300) * self.rng.uniform(0.5, 2.0, size=(300, 1))
        limits = np.where(self.rng.random(300) < 0.5, np.inf, self.rng.uniform(0.0, 2.0, size=300))
        for name, mq in self.meshes.items():
            with self.subTest(name):
                t, indices = mq.ray_hits(origins, directions, limits)
                reference = ray_parameters(origins, directions, self.meshes_triangles[name])
                reference[(reference <= mq.default_epsilon) | (reference > limits[:, None])] = np.inf
                self.assert_answers(t, indices, reference)
                # The parameter is along the direction as given: doubling it halves the answer.
                self.assertTrue(50 < np.isfinite(t).sum() < 250, "the batch holds hits and misses")
                half = mq.ray_hits(origins, 2 * directions, limits / 2).distances
                np.testing.assert_allclose(half, t / 2, rtol=1e-12)

    def test_segment_distances(self):
        starts = self.rng.uniform(-1.5, 1.5, size=(300, 3))
        ends = starts + random_directions(self.rng, 300) * self.rng.uniform(0.0, 0.6, size=(300, 1))
        for name, mq in self.meshes.items():
            with self.subTest(name):
                distances, indices = mq.segment_distances(starts, ends)
                self.assertTrue((distances == 0).sum() > 10, "some segments cross the mesh")
                self.assert_answers(distances, indices,
                                    segment_triangle_distances(starts, ends, self.meshes_triangles[name]))

    def test_inside(self):
        points = self.rng.uniform(-1.5, 1.5, size=(400, 3))
        clear = point_triangle_distances(points, self.ball).min(axis=1) > 1e-6
        points = points[clear]
        inside, indices = self.meshes["closed ball"].inside(points)
        self.assertEqual(inside.dtype, np.bool_)
        expected = np.abs(winding_numbers(points, self.ball)) > 0.5
        np.testing.assert_array_equal(inside, expected)
        self.assertTrue(10 < expected.sum() < len(points) - 10)
        self.assertTrue((indices[inside] >= 0).all(), "the parity ray from inside always hits")

    def test_single_points_and_thread_counts(self):
        mq = self.meshes["closed ball"]
        points = self.rng.uniform(-1.5, 1.5, size=(200, 3))
        directions = random_directions(self.rng, 200)
        distances, indices = mq.closest_points(points)
        one = mq.closest_points(points[7])
        self.assertEqual((one.distances, one.indices), (distances[7], indices[7]))
        self.assertEqual(np.shape(one.distances), ())
        # A single direction serves every origin.
        np.testing.assert_array_equal(mq.ray_hits(points, directions[3]).distances,
                                      mq.ray_hits(points, np.tile(directions[3], (200, 1))).distances)
        # Answers are the same on one thread and on several.
        for method, args in ((mq.closest_points, (points,)), (mq.ray_hits, (points, directions)),
                             (mq.segment_distances, (points, points + directions)), (mq.inside, (points,))):
            alone, spread = method(*args, max_threads=1), method(*args, max_threads=3)
            for a, b in zip(alone, spread):
                np.testing.assert_array_equal(a, b)

    def test_empty_mesh_and_empty_batches(self):
        empty = MeshQuery(np.zeros((0, 3, 3)))
        points = self.rng.uniform(-1, 1, size=(40, 3))
        for result, value in ((empty.closest_points(points), np.inf), (empty.ray_hits(points, points), np.inf),
                              (empty.segment_distances(points, -points), np.inf), (empty.inside(points), False)):
            np.testing.assert_array_equal(result[0], value)
            np.testing.assert_array_equal(result[1], -1)
        mq = self.meshes["closed ball"]
        none = np.zeros((0, 3))
        for result in (mq.closest_points(none), mq.ray_hits(none, none), mq.segment_distances(none, none),
                       mq.inside(none)):
            self.assertEqual((result[0].shape, result[1].shape, result[1].dtype), ((0,), (0,), np.int64))


class CallerHierarchyTest(unittest.TestCase):
    def test_own_hierarchy_and_saved_arrays_answer_alike(self):
        rng = np.random.default_rng(3)
        triangles = closed_ball(4)
        built = MeshQuery(triangles)
        # The simplest valid hierarchy: one leaf holding every triangle, in reverse order.
        flat = MeshQuery.from_arrays(triangles, triangles.min(axis=(0, 1))[None], triangles.max(axis=(0, 1))[None],
                                     [[-1, -1, 0, len(triangles)]], np.arange(len(triangles))[::-1])
        points = rng.uniform(-1.5, 1.5, size=(100, 3))
        for a, b in zip(built.closest_points(points), flat.closest_points(points)):
            np.testing.assert_array_equal(a, b)
        np.testing.assert_array_equal(built.inside(points).inside, flat.inside(points).inside)
        self.assertEqual(flat.build_seconds, 0.0)
        self.assertGreater(built.build_seconds, 0.0)

        with tempfile.TemporaryDirectory() as folder:
            paths = built.save_arrays(Path(folder) / "mesh")
            self.assertEqual(paths["nodes"].stat().st_size, built.nodes.size * 4)
            self.assertEqual(np.fromfile(paths["triangles"], "<f8").tolist(), built.triangles.ravel().tolist())
            loaded = MeshQuery.load_arrays(Path(folder) / "mesh")
        for name in ("triangles", "node_min", "node_max", "nodes", "triangle_ids"):
            np.testing.assert_array_equal(getattr(loaded, name), getattr(built, name))


class InputsUntouchedTest(unittest.TestCase):
    def test_inputs_are_never_modified(self):
        rng = np.random.default_rng(8)
        triangles = np.asfortranarray(closed_ball(3).astype(np.float32))  # another dtype and layout
        wide = rng.uniform(-1.5, 1.5, size=(60, 6))
        points = wide[:, ::2]  # strided
        directions = random_directions(rng, 60)
        limits = np.full(60, 5.0, dtype=np.float32)
        given = [triangles, wide, directions, limits]
        before = [a.copy() for a in given]
        for array in given:
            array.flags.writeable = False
        mq = MeshQuery(triangles)
        results = [mq.closest_points(points), mq.ray_hits(points, directions, limits),
                   mq.segment_distances(points, directions), mq.inside(points)]
        for array, copy in zip(given, before):
            np.testing.assert_array_equal(array, copy)
        # The converted inputs give the same answers as clean float64 copies.
        clean = MeshQuery(np.ascontiguousarray(triangles, dtype=np.float64))
        p = np.ascontiguousarray(points)
        expected = [clean.closest_points(p), clean.ray_hits(p, directions, limits.astype(np.float64)),
                    clean.segment_distances(p, directions), clean.inside(p)]
        for result, reference in zip(results, expected):
            for a, b in zip(result, reference):
                np.testing.assert_array_equal(a, b)
        # The object's own arrays cannot be changed behind its back.
        with self.assertRaises(ValueError):
            mq.nodes[0, 0] = 5


if __name__ == "__main__":
    unittest.main()
