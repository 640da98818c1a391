"""End to end: the Mesh2Points data services from the editor's Python, as a script reaches them.

On a copy of the example project's inspection level: world geometry of a static and of a posed skinned mesh
through unreal.get_editor_subsystem(unreal.Mesh2PointsSubsystem), the point textures saved for people to look at
with unreal.RenderingLibrary.export_texture2d (PNG and EXR), and the offset lock refusing an object without
"SetLocationOffset" and pinning a point cloud imported from a PLY file (a truncated one refused with its reason).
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
import json, os, unreal
out = os.environ["TARVIX_POINTS_IMAGES"]
unreal.get_editor_subsystem(unreal.LevelEditorSubsystem).load_level("/Game/Maps/Inspection")
points = unreal.get_editor_subsystem(unreal.Mesh2PointsSubsystem)
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()
result = {}
for actor in actors:
    if isinstance(actor, unreal.StaticMeshActor) and "static" not in result:
        got = points.extract_static_mesh_world_geometry(actor.get_editor_property("static_mesh_component"), 99)
        result["static"] = [len(got[0]), len(got[1]), len(got[2]), len(got[3])]
    if isinstance(actor, unreal.SkeletalMeshActor) and "skinned" not in result:
        got = points.extract_skeletal_mesh_world_geometry(actor.get_editor_property("skeletal_mesh_component"), -1)
        result["skinned"] = [len(got[0]), len(got[1]), len(got[2]), len(got[3])]
result["no_component"] = points.extract_static_mesh_world_geometry(None, 0)
positions, colors = points.create_niagara_position_color_textures(
    [unreal.Vector(12.5, -2.25, 3.0)] * 5, [unreal.Color(r=255, g=0, b=0, a=255)])
result["sides"] = [positions.get_editor_property("size_x"), colors.get_editor_property("size_y")]
result["empty"] = points.create_niagara_position_color_textures([], [unreal.Color()])
unreal.RenderingLibrary.export_texture2d(None, positions, out, "positions")
unreal.RenderingLibrary.export_texture2d(None, colors, out, "colors.png")
result["lock_actor"] = points.lock_lidar_point_cloud_zero_offset(actors[0])

# A point cloud imported from a PLY file is re-centred; the lock puts it back on the file's coordinates.
task = unreal.AssetImportTask()
task.set_editor_property("filename", os.environ["TARVIX_POINTS_PLY"])
task.set_editor_property("destination_path", "/Game/Scans")
task.set_editor_property("automated", True)
unreal.AssetToolsHelpers.get_asset_tools().import_asset_tasks([task])
cloud = unreal.load_asset("/Game/Scans/Scan")
result["cloud"] = [cloud.get_num_points(), cloud.get_editor_property("location_offset").x]
result["lock_cloud"] = points.lock_lidar_point_cloud_zero_offset(cloud)
result["cloud_after"] = cloud.get_editor_property("location_offset").x
bad = unreal.AssetImportTask()
bad.set_editor_property("filename", os.environ["TARVIX_POINTS_BAD_PLY"])
bad.set_editor_property("destination_path", "/Game/Scans")
unreal.AssetToolsHelpers.get_asset_tools().import_asset_tasks([bad])
result["bad_imported"] = list(bad.get_editor_property("imported_object_paths"))
print("POINTS " + json.dumps(result))
'''


class PointsDataEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")

    def test_services_and_saved_textures_from_python(self):
        with tempfile.TemporaryDirectory(prefix="tarvix-points-") as tmp:
            project = Path(tmp) / "TarvixExample"
            shutil.copytree(EXAMPLE, project, ignore=shutil.ignore_patterns("Saved"))
            script = Path(tmp) / "points.py"
            script.write_text(SCRIPT, encoding="utf-8")
            images = Path(tmp) / "images"
            ply = Path(tmp) / "Scan.ply"
            ply.write_bytes(b"ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n"
                            b"property float z\nend_header\n100 0 0\n300 20 0\n")
            bad_ply = Path(tmp) / "Broken.ply"
            bad_ply.write_bytes(b"ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                                b"property float z\nend_header\n1 2 3\n")
            done = subprocess.run([EDITOR, "--project", str(project), "--python", str(script)],
                                  capture_output=True, text=True, timeout=300,
                                  env={**os.environ, "TARVIX_POINTS_IMAGES": str(images), "TARVIX_POINTS_PLY": str(ply),
                                       "TARVIX_POINTS_BAD_PLY": str(bad_ply)})
            log = done.stdout + done.stderr
            self.assertEqual(done.returncode, 0, log[-4000:])
            line = next(l for l in log.splitlines() if "POINTS " in l)
            result = json.loads(line.split("POINTS ", 1)[1])
            static, skinned = result["static"], result["skinned"]
            self.assertGreater(static[1], 2)
            self.assertEqual(static[0], static[2])
            self.assertEqual(static[0], static[3])
            self.assertEqual(skinned[1] % 3, 0)
            self.assertEqual(skinned[0], skinned[2])
            self.assertIsNone(result["no_component"])
            self.assertEqual(result["sides"], [3, 3])
            self.assertIsNone(result["empty"])
            self.assertFalse(result["lock_actor"])
            self.assertEqual(result["cloud"], [2, 200.0])
            self.assertTrue(result["lock_cloud"])
            self.assertEqual(result["cloud_after"], 0.0)
            self.assertEqual(result["bad_imported"], [])
            self.assertIn("Broken.ply: the body is truncated: element vertex ends after 1 of 3 rows", log)
            self.assertEqual((images / "colors.png").read_bytes()[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual((images / "positions.exr").read_bytes()[:4], b"\x76\x2f\x31\x01")


if __name__ == "__main__":
    unittest.main()
