"""End to end: the Mesh Inspector's services in the editor, as a user reaches them.

- the Landscape snapshot self-check runs through the editor's automation command in its disposable project, and
  refuses any other project;
- the example's inspection level is what its generator writes, and its script snapshots every component kind,
  reads the capture state, the revision and the unknown regions.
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

REPO = Path(__file__).resolve().parents[2]
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))
SELF_CHECK = "Tarvix.MeshInspector.Landscape"


def run_editor(project, *args, timeout=300):
    done = subprocess.run([EDITOR, "--project", str(project), *args], capture_output=True, text=True, timeout=timeout)
    return done.returncode, done.stdout + done.stderr


class InspectionEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="tarvix-inspection-")
        self.tmp = Path(self._tmp.name)

    def tearDown(self):
        self._tmp.cleanup()

    def test_the_landscape_self_check_passes_in_its_project_only(self):
        project = self.tmp / "TarvixInspectorSelfCheck"
        (project / "Content").mkdir(parents=True)
        code, log = run_editor(project, "--exec", f"Automation RunTests {SELF_CHECK}")
        self.assertEqual(code, 0, log[-4000:])
        self.assertIn(f"Test Completed. Result={{Success}} Name={{Landscape}} Path={{{SELF_CHECK}}}", log)
        self.assertFalse((project / "Saved" / "TarvixSelfCheck").exists(), "the self-check leaves its files behind")

        elsewhere = self.tmp / "SomeoneElsesProject"
        (elsewhere / "Content").mkdir(parents=True)
        code, log = run_editor(elsewhere, "--exec", f"Automation RunTests {SELF_CHECK}")
        self.assertNotEqual(code, 0, log[-4000:])
        self.assertIn("runs only in the disposable project 'TarvixInspectorSelfCheck'", log)
        self.assertIn("Result={Fail}", log)

    def test_the_shipped_inspection_level_is_what_its_generator_writes(self):
        copy = self.tmp / "Generated"
        subprocess.run([sys.executable, str(EXAMPLE / "Scripts" / "make_inspection_level.py"), str(copy)], check=True,
                       capture_output=True)
        name = Path("Content") / "Maps" / "Inspection.level.json"
        self.assertEqual((copy / name).read_text(encoding="utf-8"), (EXAMPLE / name).read_text(encoding="utf-8"))

    def test_the_example_script_snapshots_every_component_kind(self):
        project = self.tmp / "TarvixExample"
        shutil.copytree(EXAMPLE, project, ignore=shutil.ignore_patterns("Saved"))
        code, log = run_editor(project, "--python", str(project / "Scripts" / "inspect_level.py"))
        self.assertEqual(code, 0, log[-4000:])
        sources = dict(re.findall(r"LogPython: (\S+) \(\w+\): ok (\w+) ", log))
        self.assertEqual(sources, {
            "Crate/StaticMeshComponent0": "static",
            "Fence/Posts": "static",
            "Arm/SkeletalMeshComponent0": "evaluated_skeletal",
            "Terrain/Piece": "landscape_resolved_heightfield_with_visibility_holes",
            "NearShed/StaticMeshComponent0": "static",
        })
        self.assertIn("Scene revision: 1 before moving the crate, 2 after", log)
        self.assertIn("Inspection: 5 of 5 components snapshotted, 2 unknown regions", log)
        # The posed arm is written in its evaluated pose: the files differ from a reference-pose snapshot.
        snapshots = sorted((project / "Saved" / "Tarvix" / "snapshots").glob("*SkeletalMeshComponent0*.json"))
        self.assertEqual(len(snapshots), 1)
        arm = json.loads(snapshots[0].read_text(encoding="utf-8"))
        self.assertEqual(arm["geometry_source"], "evaluated_skeletal")
        level = json.loads((project / "Content" / "Maps" / "Inspection.level.json").read_text(encoding="utf-8"))
        arm_entry = next(a for a in level["actors"] if a["properties"].get("ActorLabel") == "Arm")
        arm_entry["components"][0]["properties"]["BoneRotations"] = {}
        (project / "Content" / "Maps" / "Inspection.level.json").write_text(json.dumps(level), encoding="utf-8")
        code, log = run_editor(project, "--python", str(project / "Scripts" / "inspect_level.py"))
        self.assertEqual(code, 0, log[-4000:])
        reference = json.loads(snapshots[0].read_text(encoding="utf-8"))
        self.assertEqual(len(reference["vertices"]), len(arm["vertices"]))
        self.assertNotEqual(reference["vertices"], arm["vertices"])


if __name__ == "__main__":
    unittest.main()
