"""MeshQuery.from_file: mesh files read with Assimp into (N, 3, 3) triangles, with node transformations applied,
faces triangulated, points and lines left out, and clear errors for missing, broken and empty files.

The files are written by the tests. The query at the end needs libmeshquery.so and is skipped without it.
"""

import base64
import json
import math
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from tarvix_meshquery import (LibraryError, MeshFileError, MeshQuery, load_builder, load_library,  # noqa: E402
                              read_mesh_file)


def gltf_scene(nodes, root_nodes):
    """A glTF 2.0 file text with one mesh, the triangle (0,0,0) (1,0,0) (0,1,0), in an embedded buffer."""
    positions = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], dtype="<f4").tobytes()
    return json.dumps({
        "asset": {"version": "2.0"},
        "scene": 0,
        "scenes": [{"nodes": root_nodes}],
        "nodes": nodes,
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 1, 0]}],
        "bufferViews": [{"buffer": 0, "byteLength": len(positions)}],
        "buffers": [{"byteLength": len(positions),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(positions).decode()}],
    })


class MeshFileTest(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.folder = Path(self._folder.name)

    def tearDown(self):
        self._folder.cleanup()

    def write(self, name, text):
        path = self.folder / name
        path.write_text(text)
        return path

    def test_obj_faces_are_triangulated_and_points_and_lines_left_out(self):
        path = self.write("quad.obj", "v 0 0 0\nv 2 0 0\nv 2 3 0\nv 0 3 1\n"
                                      "f 1 2 3 4\nl 1 3\np 2\nf 1 2 4\n")
        triangles = read_mesh_file(path)
        self.assertEqual(triangles.shape, (3, 3, 3))
        self.assertEqual(triangles.dtype, np.float64)
        # The quad's two halves cover its four corners, and the separate triangle comes through unchanged.
        corners = {tuple(v) for v in triangles[:2].reshape(-1, 3)}
        self.assertEqual(corners, {(0, 0, 0), (2, 0, 0), (2, 3, 0), (0, 3, 1)})
        self.assertIn([[0, 0, 0], [2, 0, 0], [0, 3, 1]], triangles.tolist())

    def test_gltf_nodes_place_their_meshes_with_their_parents_transformations(self):
        half = math.sqrt(0.5)
        nodes = [
            {"translation": [10, 0, 0], "children": [1]},       # moves its child
            {"scale": [2, 2, 2], "mesh": 0},                    # scaled, then moved by its parent
            {"rotation": [0, 0, half, half], "mesh": 0},        # the same mesh again, turned 90 degrees about z
        ]
        path = self.write("nodes.gltf", gltf_scene(nodes, [0, 2]))
        triangles = read_mesh_file(path)
        expected = [
            [[10, 0, 0], [12, 0, 0], [10, 2, 0]],
            [[0, 0, 0], [0, 1, 0], [-1, 0, 0]],
        ]
        np.testing.assert_allclose(triangles, expected, atol=1e-6)

    def test_errors_name_the_file_and_the_reason(self):
        cases = [
            ("missing", self.folder / "absent.obj", FileNotFoundError, "does not exist"),
            ("folder", self.folder, MeshFileError, "is not a file"),
            ("broken", self.write("broken.obj", "v 0 0 0\nf 1 2 3\n"), MeshFileError, "cannot read mesh file"),
            ("unknown format", self.write("noise.xyzw", "not a mesh\n"), MeshFileError, "cannot read mesh file"),
            ("no triangles", self.write("lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n"), MeshFileError,
             "holds no triangles"),
        ]
        for name, path, error, text in cases:
            with self.subTest(name):
                with self.assertRaises(error) as caught:
                    MeshQuery.from_file(path)
                self.assertIn(text, str(caught.exception))
                self.assertIn(str(path), str(caught.exception))

    def test_from_file_answers_queries_on_the_file_s_triangles(self):
        try:
            load_library()
            load_builder()
        except LibraryError as error:
            self.skipTest(f"no meshquery library: {error}")
        path = self.write("square.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n")
        mq = MeshQuery.from_file(path, leaf_size=1)
        self.assertEqual(mq.triangles.shape, (2, 3, 3))
        distances, indices = mq.closest_points([[0.9, 0.1, 2.0], [0.1, 0.9, -1.5]])
        np.testing.assert_allclose(distances, [2.0, 1.5])
        # Each point lies over the half of the square that holds the corner nearest to it.
        for index, corner in zip(indices, [[1, 0, 0], [0, 1, 0]]):
            self.assertIn(corner, mq.triangles[index].tolist())

if __name__ == "__main__":
    unittest.main()
