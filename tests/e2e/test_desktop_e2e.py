"""End to end: the Studio in a real browser window on a desktop (a virtual one: Xvfb through xvfb-run).

The editor is started as from a desktop, without a terminal and without --until-log: the windowed Studio must
stay open, answer a page action, and end the editor cleanly once its window is closed.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))
SCREEN = "-screen 0 1280x1024x24"

# One action through the page's own callAction, its answer logged as one line.
ROUND_TRIP = """
(async () => {
  const answer = await window.tarvixStudio.callAction('echo', JSON.stringify({text: 'from the window'}));
  console.log('E2E-WINDOW ' + JSON.stringify({json: answer.json, title: document.title}));
})();
"""


def children(pid):
    """The processes whose parent is pid, as (pid, command name)."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        # "pid (comm) state ppid ...": the name may hold spaces and brackets, so split after the last ")".
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            found.append((int(entry.name), name))
    return found


def alive(pid):
    try:
        state = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return False
    return state[state.rindex(")") + 2] != "Z"


class Output:
    """Collects a process's merged output lines on a thread, so the test can wait for one."""

    def __init__(self, stream):
        self.lines = []
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for line in stream:
            with self.changed:
                self.lines.append(line.rstrip("\n"))
                self.changed.notify_all()

    def wait_for(self, pattern, timeout):
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                for line in self.lines:
                    match = re.search(pattern, line)
                    if match:
                        return match
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.changed.wait(left)

    def text(self):
        with self.changed:
            return "\n".join(self.lines)


class DesktopStudioTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        if not shutil.which("xvfb-run"):
            raise unittest.SkipTest("xvfb-run is missing: bash scripts/install-deps.sh installs it")

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="tarvix-desktop-")
        self.project = Path(self._tmp.name) / "Project"
        self.project.mkdir()

    def tearDown(self):
        self._tmp.cleanup()

    def test_the_windowed_studio_answers_and_closing_its_window_ends_the_editor(self):
        runner = subprocess.Popen(
            ["xvfb-run", "-a", "-s", SCREEN, EDITOR, "--project", str(self.project), "--studio", "--window",
             "--exec", "Editor.RunPageScript " + ROUND_TRIP],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        output = Output(runner.stdout)
        try:
            answer = output.wait_for(r"JS \[index\.html:\d+\] E2E-WINDOW (.*)$", 90)
            self.assertIsNotNone(answer, output.text())
            self.assertEqual(json.loads(answer.group(1)),
                             {"json": {"status": "ok", "echo": {"text": "from the window"}}, "title": "Tarvix Studio"})
            # Without a terminal the window stays until it is closed.
            self.assertIsNone(runner.poll(), output.text())

            editors = [pid for pid, name in children(runner.pid) if name == "editor"]
            self.assertEqual(len(editors), 1, output.text())
            browsers = [pid for pid, name in children(editors[0]) if name.startswith("chromium")]
            self.assertEqual(len(browsers), 1, output.text())
            # The browser ends as when its last window is closed.
            os.kill(browsers[0], signal.SIGTERM)
            self.assertEqual(runner.wait(timeout=60), 0, output.text())
        finally:
            if runner.poll() is None:
                runner.kill()
                runner.wait()
        output.thread.join(timeout=10)
        log = output.text()
        self.assertIn("The window of tab TarvixStudioTab was closed; the tab closes.", log)
        # One load: the window's blank start page is not the Studio's.
        self.assertEqual(log.count("LogTarvix: Tarvix Studio UI loaded successfully."), 1, log)
        self.assertNotRegex(log, r"(?m)^\[.*\]\w+: Error: ", log)
        self.assertFalse(alive(browsers[0]))


if __name__ == "__main__":
    unittest.main()
