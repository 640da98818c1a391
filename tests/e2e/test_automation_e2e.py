"""End to end: automation tests of a plug-in module, run through the editor's console, decide its exit status.

The fixture module (built from host/core/tests/AutomationTestModule.cpp) holds a passing test and two failing ones;
each test installs it as a plug-in of a copy of the example project.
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
FIXTURE = os.environ.get("TARVIX_AUTOMATION_FIXTURE", str(REPO / "build" / "default" / "lib" /
                                                           "libtarvix_host_core_test_automation.so"))


class AutomationEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for needed in (EDITOR, FIXTURE):
            if not Path(needed).exists():
                raise unittest.SkipTest(f"not built: {needed}")

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="tarvix-automation-")
        self.project = Path(self._tmp.name) / "TarvixExample"
        shutil.copytree(EXAMPLE, self.project, ignore=shutil.ignore_patterns("Saved"))
        plugin = self.project / "Plugins" / "AutomationFixture"
        (plugin / "Binaries" / "Linux").mkdir(parents=True)
        (plugin / "AutomationFixture.uplugin").write_text(json.dumps({
            "FileVersion": 3, "FriendlyName": "Automation fixture",
            "Modules": [{"Name": "AutomationFixture", "Type": "Editor", "LoadingPhase": "Default"}]}))
        shutil.copy(FIXTURE, plugin / "Binaries" / "Linux" / "libAutomationFixture.so")

    def tearDown(self):
        self._tmp.cleanup()

    def run_editor(self, *commands):
        args = [EDITOR, "--project", str(self.project), "--no-python"]
        for command in commands:
            args += ["--exec", command]
        done = subprocess.run(args, capture_output=True, text=True, timeout=180)
        return done.returncode, done.stdout + done.stderr

    def test_list_names_every_test_of_the_module(self):
        code, log = self.run_editor("Automation List")
        self.assertEqual(code, 0, log[-3000:])
        for name in ("Fixture.Automation.Fails", "Fixture.Automation.Passes", "Fixture.Other.ReturnsFalse"):
            self.assertIn(name, log)

    def test_exit_status_follows_the_verdicts(self):
        code, log = self.run_editor("Automation RunTests Fixture.Automation.Passes")
        self.assertEqual(code, 0, log[-3000:])
        self.assertIn("Test Completed. Result={Success} Name={Passes} Path={Fixture.Automation.Passes}", log)
        self.assertIn("1 tests run, 0 failed", log)

        code, log = self.run_editor("Automation RunTests Fixture.Automation")
        self.assertNotEqual(code, 0, log[-3000:])
        fail = "Test Completed. Result={Fail} Name={Fails} Path={Fixture.Automation.Fails}"
        success = "Test Completed. Result={Success} Name={Passes} Path={Fixture.Automation.Passes}"
        self.assertIn("Expected 'the answer' to be 42, but it was 41.", log)
        self.assertLess(log.index(fail), log.index(success))  # name order
        self.assertIn("LogAutomationController", log[log.index(fail) - 200:log.index(fail)])
        self.assertIn("2 tests run, 1 failed", log)

        # A filter that matches nothing is a failure too, even when a later request passes.
        code, log = self.run_editor("Automation RunTests No.Such", "Automation RunTests Fixture.Automation.Passes")
        self.assertNotEqual(code, 0, log[-3000:])
        self.assertIn('No automation test matches "No.Such"', log)


if __name__ == "__main__":
    unittest.main()
