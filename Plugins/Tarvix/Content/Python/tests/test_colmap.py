"""COLMAP's text model from calibration answers: the pose convention (points land where the intrinsics say),
the quaternion, file names, the files' layout, and the script that renumbers the model to a feature database."""

import math
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import tarvix_colmap  # noqa: E402
from tarvix_colmap import Model, View  # noqa: E402

UNROTATED = ((0.0, -1.0, 0.0), (0.0, 0.0, -1.0), (1.0, 0.0, 0.0))
YAWED_90 = ((-1.0, 0.0, 0.0), (0.0, 0.0, -1.0), (0.0, -1.0, 0.0))


def rotation_from_quaternion(w, x, y, z):
    return ((1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)),
            (2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)),
            (2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)))


def view(name="A.png", r=UNROTATED, location=(0.0, 0.0, 0.0), cx=320.0, cy=240.0):
    return View(name=name, width=640, height=480, fx=500.0, fy=500.0, cx=cx, cy=cy, r_w2c=r, location_cm=location)


class PoseTest(unittest.TestCase):
    def test_points_land_where_the_intrinsics_put_them(self):
        # Unrotated at the origin, looking along +X: editor +Y is to the right, +Z up (negative v).
        u, v, depth = view().project((100.0, 50.0, 20.0))
        self.assertAlmostEqual(u, 320.0 + 500.0 * 0.5)
        self.assertAlmostEqual(v, 240.0 - 500.0 * 0.2)
        self.assertAlmostEqual(depth, 100.0)
        # Yawed 90 degrees at (10, 20, 30): looking along editor +Y, editor -X is to the right.
        u, v, depth = view(r=YAWED_90, location=(10.0, 20.0, 30.0), cx=100.0).project((0.0, 220.0, 30.0))
        self.assertAlmostEqual(u, 100.0 + 500.0 * 10.0 / 200.0)
        self.assertAlmostEqual(v, 240.0)
        self.assertAlmostEqual(depth, 200.0)

    def test_quaternions_rebuild_their_rotations(self):
        for r in (UNROTATED, YAWED_90, ((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((1, 0, 0), (0, -1, 0), (0, 0, -1)),
                  ((-1, 0, 0), (0, 1, 0), (0, 0, -1)), ((-1, 0, 0), (0, -1, 0), (0, 0, 1))):
            q = tarvix_colmap.quaternion_from_rotation(r)
            self.assertGreaterEqual(q[0], 0.0)
            self.assertAlmostEqual(sum(c * c for c in q), 1.0)
            rebuilt = rotation_from_quaternion(*q)
            for i in range(3):
                for j in range(3):
                    self.assertAlmostEqual(rebuilt[i][j], r[i][j], msg=(r, q))
        # A general rotation: roll, pitch and yaw of 10, 20, 30 degrees.
        a, b, c = (math.radians(d) for d in (10, 20, 30))
        rx = ((1, 0, 0), (0, math.cos(a), -math.sin(a)), (0, math.sin(a), math.cos(a)))
        ry = ((math.cos(b), 0, math.sin(b)), (0, 1, 0), (-math.sin(b), 0, math.cos(b)))
        rz = ((math.cos(c), -math.sin(c), 0), (math.sin(c), math.cos(c), 0), (0, 0, 1))
        mul = lambda p, q: tuple(tuple(sum(p[i][k] * q[k][j] for k in range(3)) for j in range(3)) for i in range(3))
        r = mul(rz, mul(ry, rx))
        rebuilt = rotation_from_quaternion(*tarvix_colmap.quaternion_from_rotation(r))
        for i in range(3):
            for j in range(3):
                self.assertAlmostEqual(rebuilt[i][j], r[i][j])


class NamesTest(unittest.TestCase):
    def test_labels_become_unique_file_safe_names(self):
        names = tarvix_colmap.unique_image_names([("Beauty Cam", 0), ("Beauty Cam", 1), ("Beauty_Cam", 0),
                                                  ("../etc/x", 0), ("", 0), ("Rig", 0), ("rig", 0)])
        self.assertEqual(names, ["Beauty_Cam.png", "Beauty_Cam_2.png", "Beauty_Cam_3.png", "etc_x.png", "view.png",
                                 "Rig.png", "rig_2.png"])
        for name in names:
            self.assertNotIn("/", name)
            self.assertNotIn(" ", name)


class ModelFilesTest(unittest.TestCase):
    def test_cameras_images_and_points_as_the_format_describes(self):
        model = Model([view("B.png", location=(0.0, 0.0, 100.0)), view("A.png", r=YAWED_90)])
        cameras = [l for l in model.cameras_txt().splitlines() if not l.startswith("#")]
        self.assertEqual(cameras, ["1 PINHOLE 640 480 500.0 500.0 320.0 240.0",
                                   "2 PINHOLE 640 480 500.0 500.0 320.0 240.0"])
        images = model.images_txt().splitlines()
        data = [l for l in images if not l.startswith("#")]
        self.assertEqual(len(data), 4)
        self.assertEqual(data[1], "")   # each image line is followed by its empty keypoint line
        self.assertEqual(data[3], "")
        first, second = data[0].split(), data[2].split()
        self.assertEqual((first[0], first[8], first[9]), ("1", "1", "A.png"))   # sorted by file name
        self.assertEqual((second[0], second[8], second[9]), ("2", "2", "B.png"))
        self.assertEqual([float(v) for v in second[5:8]], [0.0, 100.0, -0.0])   # t = -R C, C = (0, 0, 100)
        with tempfile.TemporaryDirectory() as folder:
            paths = model.write(folder)
            self.assertEqual([Path(p).name for p in paths], ["cameras.txt", "images.txt", "points3D.txt"])
            self.assertEqual(Path(paths[2]).read_bytes(), b"")

    def test_the_id_script_renumbers_the_model_to_the_database(self):
        model = Model([view("A.png"), view("B.png", cx=300.0), view("C.png")])
        with tempfile.TemporaryDirectory() as folder:
            folder = Path(folder)
            model.write(str(folder / "sparse" / "0"))
            (folder / tarvix_colmap.MATCH_IDS_SCRIPT_NAME).write_text(tarvix_colmap.MATCH_IDS_SCRIPT)
            database = folder / "database.db"
            connection = sqlite3.connect(database)
            connection.execute("CREATE TABLE cameras (camera_id INTEGER PRIMARY KEY, model INTEGER, width INTEGER, "
                               "height INTEGER, params BLOB, prior_focal_length INTEGER)")
            connection.execute("CREATE TABLE images (image_id INTEGER PRIMARY KEY, name TEXT, camera_id INTEGER)")
            for image_id, name in ((1, "C.png"), (2, "A.png"), (3, "B.png")):   # extraction finished out of order
                connection.execute("INSERT INTO cameras VALUES (?, 0, 640, 480, ?, 0)", (image_id, b""))
                connection.execute("INSERT INTO images VALUES (?, ?, ?)", (image_id, name, image_id))
            connection.commit()
            connection.close()
            subprocess.run([sys.executable, str(folder / tarvix_colmap.MATCH_IDS_SCRIPT_NAME), str(database),
                            str(folder / "sparse" / "0")], check=True)
            lines = [l for l in (folder / "sparse" / "0" / "images.txt").read_text().splitlines()
                     if l and not l.startswith("#")]
            self.assertEqual([(l.split()[0], l.split()[8], l.split()[9]) for l in lines],
                             [("2", "2", "A.png"), ("3", "3", "B.png"), ("1", "1", "C.png")])
            cameras = [l for l in (folder / "sparse" / "0" / "cameras.txt").read_text().splitlines()
                       if not l.startswith("#")]
            self.assertEqual(cameras[2], "3 PINHOLE 640 480 500.0 500.0 300.0 240.0")
            connection = sqlite3.connect(database)
            model_id, params = connection.execute("SELECT model, params FROM cameras WHERE camera_id = 3").fetchone()
            self.assertEqual((model_id, struct.unpack("<4d", params)), (1, (500.0, 500.0, 300.0, 240.0)))
            connection.close()


if __name__ == "__main__":
    unittest.main()
