"""End to end: calibrated capture on the example's capture yard, as a user runs it.

- the shipped capture level and its assets are what their generator writes;
- the capture script calibrates the beauty camera, aligns and renders the depth capture's passes, captures a
  panorama and exports a COLMAP folder; the files are checked as a reconstruction tool would read them: the
  marker cube, projected through the exported model, lands on magenta pixels of every image that sees it.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

import numpy as np
from PIL import Image

REPO = Path(__file__).resolve().parents[2]
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))
MARKER = (150.0, 120.0, 60.0)


def run_editor(project, *args, timeout=600):
    done = subprocess.run([EDITOR, "--project", str(project), *args], capture_output=True, text=True, timeout=timeout)
    return done.returncode, done.stdout + done.stderr


def read_png(path):
    """(width, height, channels, bit depth, pixels as an array of rows x columns x channels), read by Pillow."""
    depth = Path(path).read_bytes()[24]   # the bit depth in the IHDR chunk
    with Image.open(path) as image:
        pixels = np.array(image)
        width, height = image.size
    if pixels.ndim == 2:
        pixels = pixels[..., np.newaxis]
    return width, height, pixels.shape[2], depth, pixels


def quaternion_matrix(w, x, y, z):
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
                     [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
                     [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]])


class CaptureEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        cls._tmp = tempfile.TemporaryDirectory(prefix="tarvix-capture-")
        cls.tmp = Path(cls._tmp.name)
        cls.project = cls.tmp / "TarvixExample"
        shutil.copytree(EXAMPLE, cls.project, ignore=shutil.ignore_patterns("Saved"))
        cls.code, cls.log = run_editor(cls.project, "--python", str(cls.project / "Scripts" / "capture_level.py"))
        cls.work = cls.project / "Saved" / "Tarvix"

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_the_shipped_capture_level_is_what_its_generator_writes(self):
        copy = self.tmp / "Generated"
        done = subprocess.run([sys.executable, str(EXAMPLE / "Scripts" / "make_capture_level.py"), str(copy)],
                              check=True, capture_output=True, text=True)
        for line in done.stdout.splitlines():
            relative = Path(line.split(" ", 1)[1]).relative_to(copy)
            self.assertEqual((copy / relative).read_text(encoding="utf-8"),
                             (EXAMPLE / relative).read_text(encoding="utf-8"), relative)

    def test_the_script_renders_calibrates_and_exports(self):
        self.assertEqual(self.code, 0, self.log[-6000:])
        self.assertIn("Capture: done", self.log)
        calibration = json.loads((self.work / "captures" / "Beauty.calibration.json").read_text())
        self.assertEqual((calibration["width"], calibration["height"]), (1920, 1080))
        self.assertEqual((calibration["cx"], calibration["cy"]), (960, 540))

    def test_the_depth_capture_passes(self):
        folder = self.work / "captures" / "DepthCapture"
        width, height, channels, depth, _ = read_png(folder / "color.png")
        self.assertEqual((width, height), (960, 540))
        _, _, grey, grey_depth, _ = read_png(folder / "depth.png")
        self.assertEqual((grey, grey_depth), (1, 16))   # a 16-bit grey preview
        self.assertEqual((folder / "depth.exr").read_bytes()[:4], b"\x76\x2f\x31\x01")   # OpenEXR's magic number
        legend = json.loads((folder / "mask.legend.json").read_text())
        covered = sum(entry["pixel_count"] for entry in legend["components"])
        self.assertEqual(covered + legend["sky_pixel_count"], 960 * 540)
        self.assertIn("Marker", " ".join(entry["component"] for entry in legend["components"]))

    def test_the_panorama_is_an_opaque_two_to_one_image(self):
        width, height, channels, depth, pixels = read_png(self.work / "captures" / "PanoramaPosition.panorama.png")
        self.assertEqual((width, height, depth), (2048, 1024, 8))
        if channels == 4:
            self.assertTrue((pixels[..., 3] == 255).all())
        # Around the horizon: the image's centre looks along the reference's right (east, the green wall), a
        # quarter to the left along its forward (north, red), a quarter to the right behind it (south, blue), and
        # the edges to its left (west, yellow).
        def dominant(x):
            r, g, b = (int(c) for c in pixels[height // 2 - 20, x, :3])
            if r > 1.8 * g and r > 1.8 * b:
                return "red"
            if g > 1.5 * r and g > 1.5 * b:
                return "green"
            if b > 1.5 * r and b > 1.5 * g:
                return "blue"
            if r > 1.5 * b and g > 1.5 * b:
                return "yellow"
            return (r, g, b)
        self.assertEqual([dominant(x) for x in (width // 4, width // 2, 3 * width // 4, width - 40)],
                         ["red", "green", "blue", "yellow"])

    def test_an_export_with_nothing_to_export_or_nowhere_to_write_writes_nothing(self):
        script = self.tmp / "refusals.py"
        blocker = self.tmp / "a-file"
        blocker.write_text("not a folder")
        script.write_text(textwrap.dedent(f"""
            import json, os, unreal, tarvix_capture
            levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
            assert levels.load_level("/Game/Maps/Example")
            empty = tarvix_capture.export_colmap({str(self.tmp / "no-camera")!r}, 1920, 1080)
            print("NO-CAMERA", json.dumps(empty))
            assert not os.path.exists({str(self.tmp / "no-camera")!r})
            assert levels.load_level("/Game/Maps/Capture")
            blocked = tarvix_capture.export_colmap({str(blocker / "export")!r}, 1920, 1080)
            print("BLOCKED", json.dumps(blocked))
            wrong_size = tarvix_capture.export_colmap({str(self.tmp / "odd")!r}, 1000, 1000)
            print("WRONG-SIZE", json.dumps(wrong_size))
        """))
        code, log = run_editor(self.project, "--python", str(script))
        self.assertEqual(code, 0, log[-4000:])
        answers = {line.split(" ", 1)[0]: json.loads(line.split(" ", 1)[1])
                   for line in (entry.split("LogPython: ", 1)[1] for entry in log.splitlines() if "LogPython: " in entry)
                   if line.split(" ", 1)[0] in ("NO-CAMERA", "BLOCKED", "WRONG-SIZE")}
        self.assertEqual(answers["NO-CAMERA"]["status"], "error")
        self.assertIn("Nothing to export", answers["NO-CAMERA"]["message"])
        self.assertEqual(answers["BLOCKED"]["status"], "error")
        self.assertIn("cannot be written", answers["BLOCKED"]["message"])
        self.assertEqual(blocker.read_text(), "not a folder")
        # At 1000 x 1000 no camera calibrates (they are 16:9); the captures still export at their own size.
        wrong = answers["WRONG-SIZE"]
        self.assertEqual(wrong["status"], "ok", wrong)
        self.assertEqual(sorted(image["image"] for image in wrong["images"]), ["DepthCapture.png", "PanoramaPosition.png"])
        self.assertEqual({entry["reason"] for entry in wrong["skipped"]},
                         {"Beauty calibration requires a perspective camera constrained to the output aspect ratio."})

    def test_the_marker_projects_onto_itself_in_every_exported_image(self):
        folder = self.work / "colmap"
        cameras = {}
        for line in (folder / "sparse" / "0" / "cameras.txt").read_text().splitlines():
            if line and not line.startswith("#"):
                camera_id, model, w, h, fx, fy, cx, cy = line.split()
                self.assertEqual(model, "PINHOLE")
                cameras[camera_id] = (int(w), int(h), float(fx), float(fy), float(cx), float(cy))
        lines = (folder / "sparse" / "0" / "images.txt").read_text().splitlines()
        data = [line for line in lines if not line.startswith("#")]
        self.assertEqual(len(data) % 2, 0)
        self.assertEqual((folder / "sparse" / "0" / "points3D.txt").read_bytes(), b"")
        names = []
        seen = 0
        marker = np.array([MARKER[0], -MARKER[1], MARKER[2]])   # the model's world has Y negated
        for image_line in data[0::2]:
            fields = image_line.split()
            qw, qx, qy, qz, tx, ty, tz = (float(v) for v in fields[1:8])
            w, h, fx, fy, cx, cy = cameras[fields[8]]
            names.append(fields[9])
            point = quaternion_matrix(qw, qx, qy, qz) @ marker + np.array([tx, ty, tz])
            if point[2] <= 0:
                continue
            u, v = fx * point[0] / point[2] + cx, fy * point[1] / point[2] + cy
            if not (0 <= u < w and 0 <= v < h):
                continue
            _, _, _, _, pixels = read_png(folder / "images" / fields[9])
            r, g, b = (int(c) for c in pixels[int(v), int(u), :3])
            self.assertTrue(r > 60 and b > 60 and g < 0.3 * min(r, b), (fields[9], u, v, (r, g, b)))   # magenta
            seen += 1
        self.assertEqual(names, sorted(names))
        self.assertIn("Beauty.png", names)
        self.assertGreaterEqual(seen, 2, "the marker is seen by at least two exported views")
        self.assertTrue((folder / "README.md").read_text().startswith("# Calibrated views of"))


if __name__ == "__main__":
    unittest.main()
