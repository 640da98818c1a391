"""End to end: batch line of sight from the editor's Python, as a script reaches it.

On a copy of the example project: a thin wall placed in the open level, a camera 300 cm in front of it, and
targets on its face, 10 cm behind it and in the open, verified through
unreal.get_editor_subsystem(unreal.Mesh2PointsSubsystem) with the default, a larger and a negative tolerance, by
position and by keyword; the traces then show in "stat CollisionTags".
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))

SCRIPT = r'''
import json, unreal
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
wall = actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(0, 0, 5000), unreal.Rotator())
wall.get_editor_property("static_mesh_component").set_static_mesh(unreal.load_asset("/Game/Meshes/SM_Cube"))
wall.set_actor_scale3d(unreal.Vector(0.1, 4, 4))
origin, extent = wall.get_actor_bounds(False)
front = origin.x - extent.x
camera = unreal.Vector(front - 300, 0, 5000)
on_wall, behind, in_the_open = (unreal.Vector(front, 0, 5000), unreal.Vector(front + 10, 0, 5000),
                                unreal.Vector(front - 300, 0, 5300))
points = unreal.get_editor_subsystem(unreal.Mesh2PointsSubsystem)
targets = [on_wall, behind, in_the_open]
result = {
    "default": list(points.batch_verify_line_of_sight([camera] * 3, targets)),
    "ten": list(points.batch_verify_line_of_sight([camera] * 3, targets, 10.0)),
    "negative": list(points.batch_verify_line_of_sight(camera_origins_cm=[camera] * 3, target_points_cm=targets,
                                                       tolerance_cm=-1.0)),
    "shorter": list(points.batch_verify_line_of_sight([camera, camera], targets)),
    "empty": list(points.batch_verify_line_of_sight([], targets)),
}
unreal.SystemLibrary.execute_console_command(None, "stat CollisionTags")
print("LINE_OF_SIGHT " + json.dumps(result))
'''


class LineOfSightEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")

    def test_a_wall_in_front_of_and_behind_targets_from_python(self):
        with tempfile.TemporaryDirectory(prefix="tarvix-los-") as tmp:
            project = Path(tmp) / "TarvixExample"
            shutil.copytree(EXAMPLE, project, ignore=shutil.ignore_patterns("Saved"))
            script = Path(tmp) / "line_of_sight.py"
            script.write_text(SCRIPT, encoding="utf-8")
            done = subprocess.run([EDITOR, "--project", str(project), "--python", str(script)],
                                  capture_output=True, text=True, timeout=300)
            log = done.stdout + done.stderr
            self.assertEqual(done.returncode, 0, log[-4000:])
            line = next(l for l in log.splitlines() if "LINE_OF_SIGHT " in l)
            result = json.loads(line.split("LINE_OF_SIGHT ", 1)[1])
            self.assertEqual(result["default"], [True, False, True])
            self.assertEqual(result["ten"], [True, True, True])
            self.assertEqual(result["negative"], [False, False, True])
            self.assertEqual(result["shorter"], [True, False])
            self.assertEqual(result["empty"], [])
            self.assertIn("TarvixMesh2PointsLOS: 11 calls", log)


if __name__ == "__main__":
    unittest.main()
