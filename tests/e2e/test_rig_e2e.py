"""End to end: camera rigs in the editor, as a user drives them.

- the Spawn Machine's words place the marker, spawn a carrier, edit it through the proxy, step and apply, and
  each action undoes as one transaction;
- a C8 carrier's handles follow `first_camera_to_edit`, and a moved handle moves its camera;
- a carrier renders its pinhole cameras with a COLMAP model and its panoramas with their poses;
- a carrier that generates nothing says why.
"""

import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))

SCRIPT = r'''
import json, unreal
import tarvix_rig, tarvix_spawn_machine as machine

out = {}
if not all(hasattr(unreal, name) for name in ("TarvixSpawnMachine", "TarvixVolumeCameraHandle")):
    out["skip"] = "the editor module has no Spawn Machine or volume camera handle classes yet"
elif "camera_category" not in dir(unreal.TarvixInspectorCrop) and not hasattr(
        unreal.TarvixInspectorCrop.get_default_object(), "camera_category"):
    out["skip"] = "the carrier class has no camera properties yet"
else:
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
    undo = lambda: unreal.SystemLibrary.execute_console_command(None, "TRANSACTION UNDO")
    where = lambda actor: [round(v, 6) for v in (actor.get_actor_location().x, actor.get_actor_location().y,
                                                  actor.get_actor_location().z)]
    said = {}
    said["select"] = machine.perform("select")
    marker = machine.find_marker()
    machine.perform("move:+X"); machine.perform("move:+X")
    said["spawn"] = machine.perform("spawn")
    carrier = machine.carriers()[0]
    out["spawned_at"] = where(carrier)
    actors.set_selected_level_actors([carrier])
    said["edit"] = machine.perform("edit")
    out["proxy"] = marker.get_editor_property("proxy_carrier_id")
    machine.perform("move:+Y")
    said["apply"] = machine.perform("apply")
    out["applied_at"] = where(carrier)
    undo()
    out["after_undo"] = [where(carrier), marker.get_editor_property("proxy_carrier_id"), where(marker)]
    said["cancel"] = machine.perform("cancel")
    out["cancelled"] = [marker.get_editor_property("proxy_carrier_id"), where(marker)]
    actors.set_selected_level_actors([])
    said["refused"] = machine.perform("edit")
    out["said"] = said

    # C8 handles and overrides.
    carrier.set_actor_location(unreal.Vector(0, 0, 0), False, False)
    carrier.set_editor_property("camera_category", 11)
    carrier.set_editor_property("volume_samples", 27)
    carrier.set_editor_property("edit_individual_camera_positions", True)
    out["handles_all"] = tarvix_rig.sync_handles(carrier)
    carrier.set_editor_property("first_camera_to_edit", 20)
    out["handles_tail"] = tarvix_rig.sync_handles(carrier)
    handles = [a for a in actors.get_all_level_actors() if isinstance(a, unreal.TarvixVolumeCameraHandle)]
    out["handle_indices"] = sorted(h.get_editor_property("camera_index") for h in handles)
    twenty = next(h for h in handles if h.get_editor_property("camera_index") == 20)
    with unreal.ScopedEditorTransaction("Drag a handle"):
        twenty.set_actor_location(unreal.Vector(50, -100, 0), False, False)
    overrides = carrier.get_editor_property("camera_position_overrides")
    out["override_20"] = [round(v, 9) for v in (overrides[20].x, overrides[20].y, overrides[20].z)]
    pose = tarvix_rig.camera_poses(carrier)[19]
    out["camera_20"] = [pose.index, round(pose.location.x, 6), round(pose.location.y, 6), round(pose.location.z, 6)]
    carrier.set_editor_property("edit_individual_camera_positions", False)
    out["handles_locked"] = tarvix_rig.sync_handles(carrier)

    # Rendering: two panoramas, then one pinhole per face of a one-sample box.
    folder = FOLDER
    carrier.set_editor_property("volume_samples", 2)
    carrier.set_editor_property("panorama_width", 256)
    out["panoramas"] = tarvix_rig.render_rig(carrier, folder + "/panoramas")
    carrier.set_editor_property("camera_category", 4)
    carrier.set_editor_property("surface_samples", 1)
    out["pinholes"] = tarvix_rig.render_rig(carrier, folder + "/pinholes", 320)
    carrier.set_editor_property("azimuth_span_deg", 0.0)
    out["empty"] = [len(tarvix_rig.camera_poses(carrier)), tarvix_rig.render_rig(carrier, folder + "/empty")]
    out["leftover_helpers"] = [a.get_actor_label() for a in actors.get_all_level_actors()
                               if a.get_actor_label().startswith("__Tarvix_")]
with open(ANSWER, "w") as answer:
    json.dump(out, answer)
'''


class RigEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        cls._tmp = tempfile.TemporaryDirectory(prefix="tarvix-rig-")
        tmp = Path(cls._tmp.name)
        (tmp / "Project").mkdir()
        script = tmp / "rig.py"
        cls.folder, answer = tmp / "out", tmp / "answer.json"
        script.write_text(f"FOLDER = {str(cls.folder)!r}\nANSWER = {str(answer)!r}\n" + SCRIPT)
        done = subprocess.run([EDITOR, "--project", str(tmp / "Project"), "--python", str(script)],
                              capture_output=True, text=True, timeout=600)
        cls.log = done.stdout + done.stderr
        cls.code = done.returncode
        cls.out = json.loads(answer.read_text()) if answer.exists() else {}
        if "skip" in cls.out:
            raise unittest.SkipTest(cls.out["skip"])

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_the_script_ran(self):
        self.assertEqual(self.code, 0, self.log[-4000:])
        self.assertNotIn("Traceback", self.log)

    def test_the_spawn_machine_words_and_their_undo(self):
        out = self.out
        self.assertEqual(out["spawned_at"], [200.0, 0.0, 0.0])
        self.assertEqual(out["proxy"], "Carrier_1")
        self.assertEqual(out["applied_at"], [200.0, 100.0, 0.0])
        # Undoing the apply puts the carrier back and the proxy pending again, the marker where it was moved.
        self.assertEqual(out["after_undo"], [[200.0, 0.0, 0.0], "Carrier_1", [200.0, 100.0, 0.0]])
        self.assertEqual(out["cancelled"], ["", [200.0, 0.0, 0.0]])
        said = out["said"]
        self.assertTrue(all(line.startswith("Tarvix Spawn Machine: ") for line in said.values()), said)
        self.assertIn("spawned the marker", said["select"])
        self.assertIn("edit needs a selected carrier", said["refused"])
        self.assertIn("Tarvix Spawn Machine: spawned carrier Carrier_1", self.log)

    def test_handles_follow_the_first_camera_and_a_moved_handle_moves_its_camera(self):
        out = self.out
        self.assertEqual((out["handles_all"]["spawned"], out["handles_all"]["removed"]), (27, 0))
        self.assertEqual((out["handles_tail"]["spawned"], out["handles_tail"]["removed"]), (0, 19))
        self.assertEqual(out["handle_indices"], list(range(20, 28)))
        self.assertEqual(out["override_20"], [0.25, -0.5, 0.0])
        self.assertEqual(out["camera_20"], [20, 50.0, -100.0, 0.0])
        self.assertIn("locked", out["handles_locked"]["message"])
        self.assertEqual(out["handles_locked"]["removed"], 8)

    def test_renders_and_empty_carriers(self):
        panoramas = self.out["panoramas"]
        self.assertEqual(panoramas["status"], "ok", panoramas)
        self.assertEqual(len(panoramas["panoramas"]), 2)
        for png in panoramas["panoramas"]:
            self.assertEqual(Path(png).read_bytes()[:8], b"\x89PNG\r\n\x1a\n")
            pose = json.loads(Path(png[:-4] + ".json").read_text())
            self.assertEqual((pose["width"], pose["height"], pose["carrier_id"]), (256, 128, "Carrier_1"))
        pinholes = self.out["pinholes"]
        self.assertEqual(pinholes["status"], "ok", pinholes)
        self.assertEqual((len(pinholes["images"]), pinholes["width"], pinholes["height"]), (6, 320, 213))
        cameras = (self.folder / "pinholes" / "sparse" / "0" / "cameras.txt").read_text().splitlines()
        self.assertEqual(len([line for line in cameras if not line.startswith("#")]), 6)
        count, empty = self.out["empty"]
        self.assertEqual((count, empty["status"]), (0, "error"))
        self.assertIn("azimuth span is 0", empty["message"])
        self.assertEqual(self.out["leftover_helpers"], [])


if __name__ == "__main__":
    unittest.main()
