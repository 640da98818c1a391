"""End to end: the Studio's Rig panel and the example's rig level, in the editor program.

- In the Studio page (headless Chromium), the Rig panel's buttons send their words through the bridge and the
  Python layer, which presses the word's chord; the Spawn Machine acts, the panel lists the moved marker and shows
  the viewport picture the editor saved, and the action undoes as one transaction.
- The example's /Game/Maps/Rig holds a carrier of each category with the camera counts its maker script gives,
  and the example's rig script writes the viewport picture with the spawn machine's buttons.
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

from PIL import Image

REPO = Path(__file__).resolve().parents[2]
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))

sys.path.insert(0, str(EXAMPLE / "Scripts"))
import make_rig_level  # noqa: E402

SPAWN_LEVEL = {
    "format": "tarvix.level",
    "version": 1,
    "actors": [
        {"name": "Marker", "class": "TarvixSpawnMachine", "properties": {"ActorLabel": "Spawn Machine"},
         "components": [{"name": "PlacementFrame", "class": "TarvixSpawnControls",
                         "properties": {"RelativeLocation": {"X": 200, "Y": -100, "Z": 50}}}]},
    ],
}

OPEN_SPAWN_LEVEL = """
import unreal
assert unreal.get_editor_subsystem(unreal.LevelEditorSubsystem).load_level("/Game/Maps/Spawn")
unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).set_level_viewport_camera_info(
    unreal.Vector(-300, -100, 50), unreal.Rotator())
"""

# Waits for the panel's first listing, presses Select Spawn Machine and Step +X, undoes the step from Python (as
# Edit > Undo would) and lists again; spawns a carrier, chooses it in the list and edits it through the marker,
# undoes both; logs what the panel showed at each stage, then saves the page's picture.
PAGE_SCRIPT = """
(async () => {
  const studio = window.tarvixStudio;
  const $ = (id) => document.getElementById(id);
  const until = async (done) => { for (let i = 0; i < 800 && !done(); i++) await new Promise((r) => setTimeout(r, 25)); };
  await until(() => studio.rig && studio.rig.state.commands.length === 11);
  const click = async (word) => {
    document.querySelector(`#rig-commands button[data-word="${word}"]`).click();
    await until(() => !studio.rig.state.busy);
    return {message: $('rig-message').textContent, machines: $('rig-machines').textContent};
  };
  const refused = await click('apply');
  refused.shownAs = $('rig-message').className;
  const seen = {refused, select: await click('select'), step: await click('move:+X')};
  const spawned = await click('spawn');
  spawned.carriers = $('rig-carriers').textContent;
  document.querySelector('#rig-carriers tr.carrier').click();
  await until(() => document.querySelector('#rig-carriers tr.chosen'));
  spawned.edit = (await click('edit')).message;
  await window.ue.tarvix.RunPython("import unreal; unreal.SystemLibrary.execute_console_command(None, 'TRANSACTION UNDO')");
  await window.ue.tarvix.RunPython("import unreal; unreal.SystemLibrary.execute_console_command(None, 'TRANSACTION UNDO')");
  await studio.rig.refresh();
  spawned.undone = $('rig-carriers').textContent;
  seen.spawn = spawned;
  const image = $('rig-viewport');
  await image.decode().catch(() => null);
  seen.picture = [image.hidden, image.naturalWidth, image.naturalHeight];
  await window.ue.tarvix.RunPython("import unreal; unreal.SystemLibrary.execute_console_command(None, 'TRANSACTION UNDO')");
  await studio.rig.refresh();
  seen.undone = $('rig-machines').textContent;
  console.log('E2E-RIG ' + JSON.stringify(seen));
  await window.ue.tarvix.RunPython("import unreal; unreal.SystemLibrary.execute_console_command(None, 'WebBrowser.SaveScreenshot ' + unreal.Paths.project_saved_dir() + '/Tarvix/rig/studio.png')");
  console.log('E2E-RIG-DONE');
})();
"""


def run_editor(project, *args, timeout=180):
    done = subprocess.run([EDITOR, "--project", str(project), *args], capture_output=True, text=True,
                          timeout=timeout + 60)
    return done.returncode, done.stdout + done.stderr


def picture_size(picture):
    with Image.open(picture) as image:
        return list(image.size)


def red_buttons(picture):
    """How many pixels of the X pair's button colour ((0.65, 0.13, 0.12) linear, as sRGB) the picture shows."""
    with Image.open(picture) as opened:
        image = opened.convert("RGB")
    return sum(1 for p in image.getdata() if abs(p[0] - 211) <= 6 and abs(p[1] - 101) <= 6 and abs(p[2] - 97) <= 6)


class ProjectCopy:
    def setUp(self):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        self._tmp = tempfile.TemporaryDirectory(prefix="tarvix-rig-panel-")
        self.project = Path(self._tmp.name) / "TarvixExample"
        shutil.copytree(EXAMPLE, self.project, ignore=shutil.ignore_patterns("Saved"))

    def tearDown(self):
        self._tmp.cleanup()


class RigPanelEndToEndTest(ProjectCopy, unittest.TestCase):
    def test_a_button_of_the_panel_reaches_the_spawn_machine_and_undoes(self):
        (self.project / "Content" / "Maps" / "Spawn.level.json").write_text(json.dumps(SPAWN_LEVEL))
        script = self.project / "open_spawn_level.py"
        script.write_text(OPEN_SPAWN_LEVEL)
        code, log = run_editor(self.project, "--python", str(script), "--studio",
                               "--exec", "Editor.RunPageScript " + PAGE_SCRIPT,
                               "--until-log", "E2E-RIG-DONE", "--timeout", "150")
        self.assertEqual(code, 0, log[-4000:])
        seen = json.loads(re.search(r"E2E-RIG (\{.*\})$", log, re.M).group(1))

        # The chord's command ran the Spawn Machine's real actions; one that cannot act says why, as a refusal.
        self.assertIn("apply needs a pending proxy", seen["refused"]["message"])
        self.assertEqual(seen["refused"]["shownAs"], "bad")
        self.assertIn("Tarvix Spawn Machine: selected the marker Spawn Machine", seen["select"]["message"])
        self.assertIn("Spawn Machine at (200, -100, 50) cm, selected", seen["select"]["machines"])
        self.assertEqual(seen["step"]["message"],
                         "Tarvix Spawn Machine: stepped the marker 100 cm along +X to (300, -100, 50).")
        self.assertIn("Spawn Machine at (300, -100, 50) cm, selected", seen["step"]["machines"])
        self.assertIn("Spawn Machine at (200, -100, 50) cm", seen["undone"])
        # A carrier spawned from the panel is listed with its cameras, and gone again after one undo.
        self.assertIn("spawned carrier Carrier_1 at (300, -100, 50)", seen["spawn"]["message"])
        self.assertIn("Tarvix_Inspector_Carrier_1C1 (0)54box 200 x 200 x 200 cm", seen["spawn"]["carriers"])
        # Chosen in the panel's list, the carrier is selected in the level, so Edit Rig Proxy stands the marker in
        # for it; undoing the edit, then the spawn, leaves no carrier.
        self.assertIn("the marker stands in for carrier Carrier_1", seen["spawn"]["edit"])
        self.assertEqual(seen["spawn"]["undone"], "The level holds no carrier.")

        # The picture the panel shows is the viewport's, with the selected marker's buttons.
        picture = self.project / "Saved" / "Tarvix" / "rig" / "viewport.png"
        self.assertEqual(seen["picture"], [False, *picture_size(picture)])
        self.assertGreater(red_buttons(picture), 2 * 30 * 30)


# Runs each word through the panel's action with the Spawn Machine's perform recorded: every chord the panel
# presses reaches the command that sends its own word. Then a panorama volume of 200,000 cameras is drawn from its
# first DRAW_LIMIT cameras.
ACTIONS_SCRIPT = """
import json, unreal
import tarvix_rig_panel as panel, tarvix_spawn_machine as machine
out = {"received": []}
def perform(word):
    out["received"].append(word)
    machine.last_message = "recorded " + word
    return machine.last_message
machine.perform = perform
out["answers"] = [panel.run_word(word) for word in machine.SHORTCUT_WORDS]
volume = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).spawn_actor_from_class(
    unreal.TarvixInspectorCrop, unreal.Vector(0, 0, 0), unreal.Rotator())
volume.set_editor_property("camera_category", 11)
volume.set_editor_property("volume_samples", 200000)
entry = panel.list_cameras()["carriers"][0]
out["volume"] = [entry["count"], entry["shown"], len(entry["locations_cm"]), entry["panoramic"]]
print("E2E-ACTIONS " + json.dumps(out))
"""


class RigPanelActionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        with tempfile.TemporaryDirectory(prefix="tarvix-rig-actions-") as tmp:
            (Path(tmp) / "Project").mkdir()
            script = Path(tmp) / "actions.py"
            script.write_text(ACTIONS_SCRIPT)
            cls.code, cls.log = run_editor(Path(tmp) / "Project", "--python", str(script))
        found = re.search(r"E2E-ACTIONS (\{.*\})$", cls.log, re.M)
        cls.out = json.loads(found.group(1)) if found else {}

    def test_every_word_takes_its_own_chord(self):
        self.assertEqual(self.code, 0, self.log[-4000:])
        words = ["select", "spawn", "edit", "apply", "cancel", "move:-X", "move:+X", "move:-Y", "move:+Y", "move:-Z",
                 "move:+Z"]
        self.assertEqual(self.out["received"], words)
        self.assertEqual([a["status"] for a in self.out["answers"]], ["ok"] * 11)
        self.assertEqual(self.out["answers"][3]["chord"], "Shift+Alt+Enter")

    def test_a_large_panorama_volume_is_drawn_from_its_first_cameras(self):
        self.assertEqual(self.out["volume"], [200000, 2000, 2000, True])


class ExampleRigLevelTest(ProjectCopy, unittest.TestCase):
    def test_the_shipped_level_is_what_the_maker_writes(self):
        shipped = json.loads((EXAMPLE / "Content" / "Maps" / "Rig.level.json").read_text())
        self.assertEqual(shipped, make_rig_level.level())

    def test_each_carrier_loads_with_its_camera_count_and_the_picture_shows_the_buttons(self):
        code, log = run_editor(self.project, "--python", str(self.project / "Scripts" / "rig_level.py"))
        self.assertEqual(code, 0, log[-4000:])
        self.assertIn("Rig: done", log)
        for label, category, _, count in make_rig_level.CARRIERS:
            self.assertRegex(log, rf"Carrier_{label} \({label}, category {category}\): [^\n]*, {count} cameras\n")
        self.assertIn("Carrier_C5 (C5, category 8): ring of 64 points", log)
        self.assertIn("Carrier_C6 (C6, category 9): line of 2 points", log)
        picture = self.project / "Saved" / "Tarvix" / "rig" / "viewport.png"
        self.assertEqual(picture_size(picture), [1920, 1080])
        self.assertGreater(red_buttons(picture), 2 * 30 * 30)


if __name__ == "__main__":
    unittest.main()
