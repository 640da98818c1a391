"""End to end: the spawn machine's viewport buttons in the editor program, as a user meets them.

A level holds one spawn machine. The editor selects it and saves the viewport's picture; the test finds the "+X"
button in that picture by its colour and place (the right-hand one of the two red buttons), then clicks that pixel in
a second editor session and checks that the Python layer received "move:+X"; and a click steps the marker through
the Python layer's real action.
"""

import json
import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest
from pathlib import Path

from PIL import Image

REPO = Path(__file__).resolve().parents[2]
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))

LEVEL = {
    "format": "tarvix.level",
    "version": 1,
    "actors": [
        {"name": "Marker", "class": "TarvixSpawnMachine", "properties": {"ActorLabel": "Spawn Machine"},
         "components": [{"name": "PlacementFrame", "class": "TarvixSpawnControls",
                         "properties": {"RelativeLocation": {"X": 200, "Y": -100, "Z": 50}}}]},
    ],
}

# Opens the level, selects the marker and places the camera; then whatever the test appends.
SETUP = """
import unreal
unreal.get_editor_subsystem(unreal.LevelEditorSubsystem).load_level("/Game/Maps/Spawn")
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
marker = [a for a in actors.get_all_level_actors() if a.get_actor_label() == "Spawn Machine"][0]
actors.set_selected_level_actors([marker])
unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).set_level_viewport_camera_info(
    unreal.Vector(-300, 0, 100), unreal.Rotator(pitch=-5, yaw=0, roll=0))
location, rotation = unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).get_level_viewport_camera_info()
assert location == unreal.Vector(-300, 0, 100) and abs(rotation.pitch + 5) < 1e-9, (location, rotation)
console = lambda line: unreal.SystemLibrary.execute_console_command(None, line)
"""


def clusters(image, colour, tolerance=6):
    """Connected regions of pixels within tolerance of colour: (pixel count, centre x, centre y) each."""
    width, height = image.size
    pixels = image.load()
    near = lambda p: all(abs(p[i] - colour[i]) <= tolerance for i in range(3))
    seen, found = set(), []
    for y in range(height):
        for x in range(width):
            if (x, y) in seen or not near(pixels[x, y]):
                continue
            stack, members = [(x, y)], []
            seen.add((x, y))
            while stack:
                px, py = stack.pop()
                members.append((px, py))
                for qx, qy in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= qx < width and 0 <= qy < height and (qx, qy) not in seen and near(pixels[qx, qy]):
                        seen.add((qx, qy))
                        stack.append((qx, qy))
            xs, ys = [p[0] for p in members], [p[1] for p in members]
            found.append((len(members), (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2))
    return found


class ViewportEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="tarvix-viewport-")
        self.tmp = Path(self._tmp.name)
        self.project = self.tmp / "TarvixExample"
        shutil.copytree(EXAMPLE, self.project, ignore=shutil.ignore_patterns("Saved"))
        (self.project / "Content" / "Maps" / "Spawn.level.json").write_text(json.dumps(LEVEL))

    def tearDown(self):
        self._tmp.cleanup()

    def run_editor(self, body):
        script = self.tmp / "script.py"
        script.write_text(SETUP + textwrap.dedent(body) + "\nprint('SCRIPT-DONE')\n")
        done = subprocess.run([EDITOR, "--project", str(self.project), "--python", str(script)],
                              capture_output=True, text=True, timeout=240)
        log = done.stdout + done.stderr
        self.assertEqual(done.returncode, 0, log[-4000:])
        self.assertIn("SCRIPT-DONE", log)
        return log

    def test_a_click_on_the_plus_x_button_of_the_picture_reaches_python(self):
        picture = self.tmp / "pictures" / "viewport.png"
        self.run_editor(f"console('Editor.SaveViewportScreenshot {picture}')\n")
        image = Image.open(picture).convert("RGB")
        self.assertEqual(image.size, (1920, 1080))

        # The X pair's colour, (0.65, 0.13, 0.12) linear, as the picture shows it in sRGB; two 36-pixel buttons.
        red = clusters(image, (211, 101, 97))
        buttons = sorted((c for c in red if c[0] > 600), key=lambda c: c[1])
        self.assertEqual(len(buttons), 2, red)
        minus_x, plus_x = buttons
        self.assertEqual(plus_x[1] - minus_x[1], 88)  # 44 pixels either side of the Spawn button

        log = self.run_editor(f"""
            import tarvix_spawn_machine
            received = []
            tarvix_spawn_machine.shortcut = received.append
            console("Editor.ClickViewport {plus_x[1]} {plus_x[2]} right")
            assert received == [], received
            console("Editor.ClickViewport {plus_x[1]} {plus_x[2]}")
            assert received == ["move:+X"], received
            console("Editor.ClickViewport 5 5")
            assert received == ["move:+X"], received
        """)
        self.assertIn(f"left click at {plus_x[1]}, {plus_x[2]}: handled", log)

    def test_the_buttons_reach_the_spawn_machines_real_actions(self):
        # The Spawn button sits 145 pixels right of the marker, +X 44 further; the marker is at the view's centre
        # for a camera looking straight at it. A click on +X steps the marker along its X axis.
        self.run_editor("""
            unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).set_level_viewport_camera_info(
                marker.get_actor_location() - unreal.Vector(400, 0, 0), unreal.Rotator())
            before = marker.get_actor_location()
            console("Editor.ClickViewport 1149 540")
            after = marker.get_actor_location()
            assert after.x > before.x and after.y == before.y and after.z == before.z, (before, after)
        """)


if __name__ == "__main__":
    unittest.main()
