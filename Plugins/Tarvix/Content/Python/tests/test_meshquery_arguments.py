"""MeshQuery refuses bad arguments before anything runs, naming the argument; a missing library is a clear
error."""

import os
import sys
import unittest
from pathlib import Path
from unittest import mock

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from tarvix_meshquery import LibraryError, MeshQuery, load_library  # noqa: E402
from tarvix_meshquery import builder, load_builder, native  # noqa: E402


class BadArgumentsTest(unittest.TestCase):
    def test_bad_arguments_raise_value_errors_naming_them(self):
        rng = np.random.default_rng(2)
        triangles = rng.random((20, 3, 3))
        # A library that must never be reached: every case fails before the call.
        mq = MeshQuery(triangles, library=_Unreachable())
        good = rng.random((5, 3))

        def with_value(array, where, value):
            array = np.array(array, dtype=np.float64)
            array[where] = value
            return array

        cases = [
            ("triangles", lambda: MeshQuery(triangles[:, :2])),
            ("triangles", lambda: MeshQuery(triangles[0])),
            ("triangles", lambda: MeshQuery(np.zeros(0))),
            ("triangles", lambda: MeshQuery(triangles.astype(complex))),
            ("triangles", lambda: MeshQuery(triangles > 0.5)),
            ("triangles", lambda: MeshQuery([[[0, 0, 0], [1, 0, 0]], [[0, 0]]])),
            ("triangles", lambda: MeshQuery(with_value(triangles, (3, 1, 2), np.nan))),
            ("triangles", lambda: MeshQuery(with_value(triangles, (0, 0, 0), -np.inf))),
            ("leaf_size", lambda: MeshQuery(triangles, leaf_size=0)),
            ("leaf_size", lambda: MeshQuery(triangles, leaf_size=2.0)),
            ("points", lambda: mq.closest_points(good[:, :2])),
            ("points", lambda: mq.closest_points(np.zeros(0))),
            ("points", lambda: mq.closest_points(good[None])),
            ("points", lambda: mq.closest_points(good.astype(str))),
            ("points", lambda: mq.closest_points(with_value(good, (1, 1), np.nan))),
            ("points", lambda: mq.inside(with_value(good, (4, 0), np.inf))),
            ("max_threads", lambda: mq.closest_points(good, max_threads=0)),
            ("max_threads", lambda: mq.closest_points(good, max_threads=True)),
            ("max_threads", lambda: mq.closest_points(good, max_threads=1.5)),
            ("origins", lambda: mq.ray_hits(with_value(good, (0, 2), np.nan), good)),
            ("origins", lambda: mq.ray_hits(good, good[:4])),  # row counts differ
            ("directions", lambda: mq.ray_hits(good, with_value(good, (2, 1), np.inf))),
            ("directions", lambda: mq.ray_hits(good, with_value(good, 3, 0.0))),
            ("directions", lambda: mq.ray_hits(good, [0, 0, 0])),
            ("directions", lambda: mq.ray_hits(good, good.T)),
            ("max_distances", lambda: mq.ray_hits(good, good, [1.0, np.nan, 1.0, 1.0, 1.0])),
            ("max_distances", lambda: mq.ray_hits(good, good, np.ones(4))),
            ("max_distances", lambda: mq.ray_hits(good, good, "far")),
            ("epsilon", lambda: mq.ray_hits(good, good, epsilon=-1e-9)),
            ("epsilon", lambda: mq.inside(good, epsilon=np.nan)),
            ("epsilon", lambda: mq.segment_distances(good, good, epsilon=np.inf)),
            ("epsilon", lambda: mq.inside(good, epsilon="small")),
            ("starts", lambda: mq.segment_distances(with_value(good, (0, 0), np.nan), good)),
            ("ends", lambda: mq.segment_distances(good, good[:, :2])),
        ]
        for name, call in cases:
            with self.subTest(name=name, source=_line_of(call)):
                with self.assertRaisesRegex(ValueError, rf"\b{name}\b"):
                    call()

    def test_valid_edge_values_are_accepted(self):
        # +inf limits and zero-length segments are legal; these calls reach the library.
        calls = []
        mq = MeshQuery(np.random.default_rng(4).random((10, 3, 3)), library=_Recorder(calls))
        points = np.zeros((3, 3))
        mq.ray_hits(points, [0.0, 0.0, 1.0], [np.inf, -np.inf, 0.0])
        mq.segment_distances(points, points)
        mq.closest_points(points, max_threads=10**12)
        self.assertEqual([c[0] for c in calls], [native.RAY_HIT, native.SEGMENT_DISTANCE, native.CLOSEST_POINT])
        self.assertEqual(calls[-1][1], 2**31 - 1, "huge thread counts are capped to what the library takes")

    def test_failed_call_raises(self):
        mq = MeshQuery(np.random.default_rng(4).random((10, 3, 3)), library=_Recorder([], answer=-1))
        with self.assertRaisesRegex(RuntimeError, "could not start its threads"):
            mq.closest_points(np.zeros((40, 3)))


class LibraryLookupTest(unittest.TestCase):
    def test_missing_library_is_a_clear_error(self):
        with mock.patch.dict(os.environ, {native.ENVIRONMENT_VARIABLE: "/nonexistent/libmeshquery.so"}):
            with self.assertRaisesRegex(LibraryError, native.ENVIRONMENT_VARIABLE):
                load_library()
        with self.assertRaisesRegex(LibraryError, "cannot load"):
            load_library("/nonexistent/libmeshquery.so")
        environment = {k: v for k, v in os.environ.items() if k != native.ENVIRONMENT_VARIABLE}
        with mock.patch.dict(os.environ, environment, clear=True), \
                mock.patch.object(native, "PLUGIN_LIBRARY", Path("/nonexistent/libmeshquery.so")), \
                mock.patch.object(native, "LIBRARY_FILE", "libmeshquery-absent.so"):
            with self.assertRaisesRegex(LibraryError, "cannot find the meshquery library"):
                load_library()

    def test_missing_builder_is_a_clear_error(self):
        with mock.patch.dict(os.environ, {builder.ENVIRONMENT_VARIABLE: "/nonexistent/libmeshquery_build.so"}):
            with self.assertRaisesRegex(LibraryError, builder.ENVIRONMENT_VARIABLE):
                MeshQuery(np.zeros((1, 3, 3)))
        with self.assertRaisesRegex(LibraryError, "cannot load the meshquery_build library"):
            MeshQuery(np.zeros((1, 3, 3)), builder="/nonexistent/libmeshquery_build.so")
        environment = {k: v for k, v in os.environ.items() if k != builder.ENVIRONMENT_VARIABLE}
        with mock.patch.dict(os.environ, environment, clear=True), \
                mock.patch.object(builder, "PLUGIN_LIBRARY", Path("/nonexistent/libmeshquery_build.so")), \
                mock.patch.object(builder, "LIBRARY_FILE", "libmeshquery_build-absent.so"):
            with self.assertRaisesRegex(LibraryError, "cannot find the meshquery_build library"):
                load_builder()

    def test_library_is_loaded_only_at_the_first_query(self):
        with mock.patch.dict(os.environ, {native.ENVIRONMENT_VARIABLE: "/nonexistent/libmeshquery.so"}):
            mq = MeshQuery(np.random.default_rng(1).random((5, 3, 3)))  # building needs no library
            with self.assertRaises(LibraryError):
                mq.closest_points([0.0, 0.0, 0.0])


class _Unreachable:
    def query(self, *args):
        raise AssertionError("the library was called despite a bad argument")


class _Recorder:
    def __init__(self, calls, answer=1):
        self.calls, self.answer = calls, answer

    def query(self, mode, mesh, mesh_size, points, aux_vectors, max_distances, epsilon, max_threads,
              out_distances, out_indices):
        self.calls.append((mode, max_threads))
        return self.answer


def _line_of(call):
    return call.__code__.co_firstlineno


if __name__ == "__main__":
    unittest.main()
