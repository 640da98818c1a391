"""End to end: camera rigs in the editor, as a user drives them.

- the Spawn Machine's words, from chords and from scripts, place the marker, spawn a carrier, edit it through the proxy, step and apply, and
  each action undoes as one transaction;
- a C8 carrier's handles follow `first_camera_to_edit`, and a moved handle moves its camera;
- a carrier renders its pinhole cameras with a COLMAP model and its panoramas with their poses;
- a carrier that generates nothing says why.
"""

import json
import math
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

import numpy as np

REPO = Path(__file__).resolve().parents[2]
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))

SCRIPT = r'''
import json, unreal
import tarvix_rig, tarvix_spawn_machine as machine

out = {}
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
undo = lambda: unreal.SystemLibrary.execute_console_command(None, "TRANSACTION UNDO")
where = lambda actor: [round(v, 6) for v in (actor.get_actor_location().x, actor.get_actor_location().y,
                                              actor.get_actor_location().z)]
said = {}
chord = lambda keys: unreal.SystemLibrary.execute_console_command(None, "Editor.PressChord " + keys)
chord("Shift+Alt+M")  # select, as the user presses it
said["select"] = machine.last_message
marker = machine.find_marker()
chord("Shift+Alt+Right"); chord("Shift+Alt+Right")  # move:+X twice
said["moved"] = machine.last_message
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
unreal.SystemLibrary.execute_console_command(None, "Editor.DragActor " + twenty.get_actor_label() + " 50 -100 0")
overrides = carrier.get_editor_property("camera_position_overrides")
out["override_20"] = [round(v, 9) for v in (overrides[20].x, overrides[20].y, overrides[20].z)]
place = lambda pose: [pose.index, round(pose.location.x, 6), round(pose.location.y, 6), round(pose.location.z, 6)]
out["camera_20"] = place(tarvix_rig.camera_poses(carrier)[19])
undo()
out["camera_20_undone"] = place(tarvix_rig.camera_poses(carrier)[19])
carrier.set_editor_property("edit_individual_camera_positions", False)
out["handles_locked"] = tarvix_rig.sync_handles(carrier)

# A fresh carrier's cameras per category, read from the actor as the module keeps it.
fresh = actors.spawn_actor_from_class(unreal.TarvixInspectorCrop, unreal.Vector(0, 0, 0), unreal.Rotator())
counts = []
for value in range(12):
    fresh.set_editor_property("camera_category", value)
    poses = tarvix_rig.camera_poses(fresh)
    counts.append([len(poses), poses.label])
out["category_counts"] = counts

with open(ANSWER, "w") as answer:
    json.dump(out, answer)
'''


RENDER_SCRIPT = r'''
import json, unreal, tarvix_rig
from dataclasses import replace

out = {}
box = tarvix_rig.CarrierSettings(carrier_id="Yard", camera_category=4, surface_samples=1, location=(0.0, 0.0, 100.0),
                                 rotation=(0.0, 30.0, 0.0))
out["pinholes"] = tarvix_rig.render_rig(box, FOLDER + "/pinholes", 320)
out["poses"] = [[p.index, p.location.x, p.location.y, p.location.z] for p in tarvix_rig.camera_poses(box)]
volume = replace(box, camera_category=11, volume_samples=2, panorama_width=256)
out["panoramas"] = tarvix_rig.render_rig(volume, FOLDER + "/panoramas")
out["odd"] = tarvix_rig.render_rig(replace(volume, panorama_width=255), FOLDER + "/odd")
out["empty"] = tarvix_rig.render_rig(replace(box, azimuth_span_deg=0.0), FOLDER + "/empty")
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
out["leftover_helpers"] = [a.get_actor_label() for a in actors.get_all_level_actors()]
with open(ANSWER, "w") as answer:
    json.dump(out, answer)
'''


class EditorRun:
    """Runs one script in the editor on an empty project; `out` is the JSON it wrote."""

    script = ""

    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        cls._tmp = tempfile.TemporaryDirectory(prefix="tarvix-rig-")
        tmp = Path(cls._tmp.name)
        (tmp / "Project").mkdir()
        script = tmp / "rig.py"
        cls.folder, answer = tmp / "out", tmp / "answer.json"
        script.write_text(f"FOLDER = {str(cls.folder)!r}\nANSWER = {str(answer)!r}\n" + cls.script)
        done = subprocess.run([EDITOR, "--project", str(tmp / "Project"), "--python", str(script)],
                              capture_output=True, text=True, timeout=600)
        cls.log = done.stdout + done.stderr
        cls.code = done.returncode
        cls.out = json.loads(answer.read_text()) if answer.exists() else {}

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_the_script_ran(self):
        self.assertEqual(self.code, 0, self.log[-4000:])
        self.assertNotIn("Traceback", self.log)


class RigRenderEndToEndTest(EditorRun, unittest.TestCase):
    script = RENDER_SCRIPT

    def test_pinholes_render_with_the_lens_and_their_poses_in_the_model(self):
        pinholes = self.out["pinholes"]
        self.assertEqual(pinholes["status"], "ok", pinholes)
        # Six faces, one camera each, 320 pixels wide and 320 * 24 / 36 high.
        self.assertEqual((len(pinholes["images"]), pinholes["width"], pinholes["height"]), (6, 320, 213))
        sparse = self.folder / "pinholes" / "sparse" / "0"
        cameras = [line.split() for line in (sparse / "cameras.txt").read_text().splitlines()
                   if not line.startswith("#")]
        fx = 320 / (2 * math.tan(math.radians(30.0)))
        for camera in cameras:
            self.assertEqual(camera[1:4], ["PINHOLE", "320", "213"])
            self.assertAlmostEqual(float(camera[4]), fx, places=3)
        lines = [line for line in (sparse / "images.txt").read_text().splitlines() if not line.startswith("#")]
        places = {f"Yard_{index:03d}.png": (x, y, z) for index, x, y, z in self.out["poses"]}
        for line in lines[0::2]:
            fields = line.split()
            qw, qx, qy, qz, tx, ty, tz = (float(v) for v in fields[1:8])
            r = np.array([[1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qw * qz), 2 * (qx * qz + qw * qy)],
                          [2 * (qx * qy + qw * qz), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qw * qx)],
                          [2 * (qx * qz - qw * qy), 2 * (qy * qz + qw * qx), 1 - 2 * (qx * qx + qy * qy)]])
            centre = -r.T @ np.array([tx, ty, tz])   # in the model's frame, Y negated
            x, y, z = places[fields[9]]
            self.assertTrue(np.allclose(centre, [x, -y, z], atol=1e-6), (fields[9], centre))
            self.assertEqual((self.folder / "pinholes" / "images" / fields[9]).read_bytes()[:4], b"\x89PNG")

    def test_panoramas_with_their_poses(self):
        panoramas = self.out["panoramas"]
        self.assertEqual(panoramas["status"], "ok", panoramas)
        self.assertEqual(len(panoramas["panoramas"]), 2)
        for index, png in enumerate(panoramas["panoramas"], 1):
            data = Path(png).read_bytes()
            self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual((int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")), (256, 128))
            pose = json.loads(Path(png[:-4] + ".json").read_text())
            self.assertEqual((pose["camera_index"], pose["width"], pose["height"]), (index, 256, 128))
            self.assertEqual(pose["rotation_deg"], [0.0, 30.0, 0.0])
        # The two cameras of a 2 m box: layers at a quarter of its height below and above the centre.
        heights = sorted(json.loads(Path(p[:-4] + ".json").read_text())["location_cm"][2]
                         for p in panoramas["panoramas"])
        self.assertEqual(heights, [50.0, 150.0])

    def test_refusals_say_why(self):
        self.assertEqual(self.out["odd"]["status"], "error")
        self.assertIn("width 255 is odd", self.out["odd"]["message"])
        self.assertEqual(self.out["empty"]["status"], "error")
        self.assertIn("Carrier Yard generates no camera: its azimuth span is 0", self.out["empty"]["message"])
        self.assertFalse((self.folder / "empty").exists() or (self.folder / "odd").exists())
        self.assertEqual(self.out["leftover_helpers"], [])


class RigActorsEndToEndTest(EditorRun, unittest.TestCase):
    script = SCRIPT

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
        self.assertIn("stepped the marker 100 cm along +X to (200, 0, 0)", said["moved"])
        self.assertIn("edit needs a selected carrier", said["refused"])
        self.assertIn("Tarvix Spawn Machine: spawned carrier Carrier_1", self.log)

    def test_a_carrier_actor_generates_what_its_settings_do(self):
        expected = [[54, "C1"]] * 4 + [[54, "C2"], [9, "C3"], [54, "C4"], [9, "C7"], [9, "C5"], [9, "C6"], [9, "C3"],
                                      [27, "C8"]]
        self.assertEqual(self.out["category_counts"], expected)

    def test_handles_follow_the_first_camera_and_a_moved_handle_moves_its_camera(self):
        out = self.out
        self.assertEqual((out["handles_all"]["spawned"], out["handles_all"]["removed"]), (27, 0))
        self.assertEqual((out["handles_tail"]["spawned"], out["handles_tail"]["removed"]), (0, 19))
        self.assertEqual(out["handle_indices"], list(range(20, 28)))
        self.assertEqual(out["override_20"], [0.25, -0.5, 0.0])
        self.assertEqual(out["camera_20"], [20, 50.0, -100.0, 0.0])
        # Undoing the drag takes the override away: camera 20 is back in its place of the 3 x 3 x 3 grid
        # (the top layer's first row's second camera of a 2 m box).
        self.assertEqual(out["camera_20_undone"], [20, 0.0, round(-200 / 3, 6), round(200 / 3, 6)])
        self.assertIn("locked", out["handles_locked"]["message"])
        self.assertEqual(out["handles_locked"]["removed"], 8)


if __name__ == "__main__":
    unittest.main()
