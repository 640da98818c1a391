"""End to end: the Points panel's actions on the example's capture yard, as the page and scripts reach them.

- `points.verify`, through the same file call the page's actions take, on the yard with an extra wall in front of
  the beauty camera: every camera's line-of-sight answers agree with an independent ray test here (NumPy,
  Moller-Trumbore over the level's triangles) on the same points, and the wall hides some of them;
- the streaming switch from the Studio page: begin, begin, end holds one override and one throttle request and then
  restores everything once;
- the example's script: counts per camera, the two point textures as images, the scan pinned, the city component.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np

REPO = Path(__file__).resolve().parents[2]
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))
TOLERANCE_CM = 1.5

VERIFY = r'''
import json, os, numpy as np, unreal, tarvix_points, tarvix_ue
out = os.environ["TARVIX_POINTS_OUT"]
unreal.get_editor_subsystem(unreal.LevelEditorSubsystem).load_level("/Game/Maps/Capture")
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
wall = actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(-330, -40, 100), unreal.Rotator())
wall.set_actor_label("HidingWall")
mesh = wall.get_editor_property("static_mesh_component")
mesh.set_static_mesh(unreal.load_asset("/Game/Meshes/SM_Cube"))
mesh.set_world_scale3d(unreal.Vector(0.1, 1.2, 2.0))
request, response = os.path.join(out, "req.json"), os.path.join(out, "resp.json")
with open(request, "w") as f:
    json.dump({"count": 1500, "seed": 5}, f)
tarvix_ue._handle_bridge_file_call("points.verify", request, response)
vertices, triangles, parts = tarvix_points.level_geometry()
np.save(os.path.join(out, "triangles.npy"), vertices[triangles])
with open(os.path.join(out, "parts.json"), "w") as f:
    json.dump(parts, f)
'''

STREAMING_PAGE = ("(async () => { const s = window.tarvixStudio; "
                  "for (let i = 0; i < 400 && !(s && s.points); i++) await new Promise(r => setTimeout(r, 25)); "
                  "const before = await s.points.readStreaming(); const first = await s.points.setStreaming(true); "
                  "const second = await s.points.setStreaming(true); "
                  "const shown = document.getElementById('points-streaming-state').textContent; "
                  "const end = await s.points.setStreaming(false); "
                  "console.log('POINTS-STREAMING ' + JSON.stringify({before, first, second, shown, end, "
                  "checked: document.getElementById('points-streaming').checked})); })();")


def run_editor(project, *args, env=None, timeout=300):
    done = subprocess.run([EDITOR, "--project", str(project), *args], capture_output=True, text=True,
                          timeout=timeout, env={**os.environ, **(env or {})})
    return done.returncode, done.stdout + done.stderr


def first_hits(triangles, origin, targets):
    """Distance along each segment from origin to the nearest triangle it crosses (inf where none), by
    Moller-Trumbore in double precision; and which triangle."""
    directions = targets - origin
    lengths = np.linalg.norm(directions, axis=1)
    units = directions / lengths[:, None]
    best = np.full(len(targets), np.inf)
    which = np.full(len(targets), -1)
    v0, e1, e2 = triangles[:, 0], triangles[:, 1] - triangles[:, 0], triangles[:, 2] - triangles[:, 0]
    for t_index in range(len(triangles)):
        p = np.cross(units, e2[t_index])
        det = p @ e1[t_index]
        with np.errstate(divide="ignore", invalid="ignore"):
            inv = 1.0 / det
            s = origin - v0[t_index]
            u = (p @ s) * inv
            q = np.cross(s, e1[t_index])
            v = (units @ q) * inv
            t = (q @ e2[t_index]) * inv
        hit = (np.abs(det) > 1e-12) & (u >= 0) & (v >= 0) & (u + v <= 1) & (t > 0) & (t <= lengths) & (t < best)
        best[hit] = t[hit]
        which[hit] = t_index
    return best, which, lengths


class PointsEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        cls._tmp = tempfile.TemporaryDirectory(prefix="tarvix-points-")
        cls.tmp = Path(cls._tmp.name)
        cls.project = cls.tmp / "TarvixExample"
        shutil.copytree(EXAMPLE, cls.project, ignore=shutil.ignore_patterns("Saved"))

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_line_of_sight_counts_agree_with_an_independent_ray_test_and_the_wall_hides_some(self):
        out = self.tmp / "verify"
        out.mkdir()
        script = self.tmp / "verify.py"
        script.write_text(VERIFY, encoding="utf-8")
        code, log = run_editor(self.project, "--python", str(script), env={"TARVIX_POINTS_OUT": str(out)})
        self.assertEqual(code, 0, log[-4000:])
        answer = json.loads((out / "resp.json").read_text())
        self.assertEqual(answer["status"], "ok", answer)
        self.assertEqual((answer["point_count"], answer["off_surface"]), (1500, 0))
        points = np.array(answer["geometry"]["points"])
        triangles = np.load(out / "triangles.npy")
        parts = json.loads((out / "parts.json").read_text())
        wall = next(p for p in parts if p["actor"] == "HidingWall")
        wall_rows = range(wall["first_triangle"], wall["first_triangle"] + wall["triangle_count"])
        self.assertEqual([c["actor"] for c in answer["cameras"]],
                         ["Beauty", "Overview", "DepthCapture", "PanoramaPosition"])
        hidden_by_wall = 0
        for camera in answer["cameras"]:
            origin = np.array(camera["location_cm"])
            hit, which, lengths = first_hits(triangles, origin, points)
            clear = ~np.isfinite(hit) | (np.abs(hit - lengths) <= TOLERANCE_CM)
            # Grazing rays along a crate's edge may go either way in single and double precision: allow a few.
            self.assertLessEqual(abs(camera["line_of_sight"] - int(clear.sum())), 3, camera)
            hidden_by_wall += int((~clear & np.isin(which, wall_rows)).sum())
        self.assertGreater(hidden_by_wall, 50, "the wall in front of the beauty camera hides points")
        beauty = answer["cameras"][0]
        self.assertLess(beauty["sees"], beauty["in_view"])
        self.assertEqual(len(answer["geometry"]["seen_by"]), 1500)
        self.assertEqual(sum(answer["geometry"]["seen_by"]), sum(c["sees"] for c in answer["cameras"]))

    def test_the_streaming_switch_from_the_page_holds_once_and_restores_once(self):
        code, log = run_editor(self.project, "--studio", "--exec", "Editor.RunPageScript " + STREAMING_PAGE,
                               "--until-log", "POINTS-STREAMING", "--timeout", "120")
        self.assertEqual(code, 0, log[-4000:])
        seen = json.loads(re.search(r"POINTS-STREAMING (.*)$", log, re.M).group(1))
        idle = {"viewport_realtime_overrides": [], "ui_throttle_disable_requests": 0,
                "cpu_throttled_when_not_foreground": True}
        held = {"viewport_realtime_overrides": [{"name": "Tarvix Cesium Capture", "realtime": True}],
                "ui_throttle_disable_requests": 1, "cpu_throttled_when_not_foreground": False}
        self.assertEqual((seen["before"]["active"], seen["before"]["editor"]), (False, idle))
        self.assertEqual((seen["first"]["active"], seen["first"]["editor"]), (True, held))
        self.assertEqual((seen["second"]["active"], seen["second"]["editor"]), (True, held))
        self.assertEqual((seen["end"]["active"], seen["end"]["editor"]), (False, idle))
        self.assertIn("Realtime overridesTarvix Cesium Capture", seen["shown"])
        self.assertIn("UI throttle off requests1", seen["shown"])
        self.assertFalse(seen["checked"])

    def test_the_example_script_reports_counts_writes_textures_and_pins_the_scan(self):
        project = self.tmp / "Example"
        shutil.copytree(EXAMPLE, project, ignore=shutil.ignore_patterns("Saved"))
        code, log = run_editor(project, "--python", str(project / "Scripts" / "points_level.py"))
        self.assertEqual(code, 0, log[-4000:])
        self.assertIn("Points: done", log)
        counts = re.findall(r"  (\w+) \((camera|capture)\): sees (\d+) of 4000", log)
        self.assertEqual([name for name, _, _ in counts], ["Beauty", "Overview", "DepthCapture", "PanoramaPosition"])
        self.assertTrue(all(0 < int(n) < 4000 for _, _, n in counts))
        folder = project / "Saved" / "Tarvix" / "points"
        self.assertEqual((folder / "point_positions.exr").read_bytes()[:4], b"\x76\x2f\x31\x01")
        self.assertEqual((folder / "point_colors.png").read_bytes()[:8], b"\x89PNG\r\n\x1a\n")
        self.assertIn("3000 points, offset [0.0, 0.0, 150.0] -> [0.0, 0.0, 0.0] cm", log)
        self.assertIn("CityTileset (SceneComponent) on CityAnchor", log)

    def test_the_shipped_scan_is_what_its_generator_writes(self):
        copy = self.tmp / "Generated"
        subprocess.run([sys.executable, str(EXAMPLE / "Scripts" / "make_point_scan.py"), str(copy)], check=True,
                       capture_output=True)
        relative = Path("Content/Scans/YardScan.ply")
        self.assertEqual((copy / relative).read_bytes(), (EXAMPLE / relative).read_bytes())


if __name__ == "__main__":
    unittest.main()
