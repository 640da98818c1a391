"""End to end: the editor program opens the Studio in headless Chromium and the page talks to Python.

Each test starts the real `editor` on a project folder, lets the page run actions through the bridge
and reads the editor's log. Page scripts are sent with the editor's console command
`Editor.RunPageScript`, which runs once the page has loaded.
"""

import json
import os
import re
import shutil
import subprocess
import struct
import tempfile
import unittest
import zlib
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
PLUGIN = REPO / "Plugins" / "Tarvix"
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))
# The editor's build tree stages the plug-in beside its bin folder; its Binaries hold that tree's libraries.
STAGED_PLUGIN = Path(EDITOR).resolve().parents[1] / "Plugins" / "Tarvix"
FALLBACK = '{"status":"error","message":"No response from Python bridge"}'

# Calls the page's own callAction with parameters the bridge refuses (not text), logs what the page settled
# the call with and how it shows it, then sends a late answer for the same request, which the page no longer
# waits for.
REFUSED_SCRIPT = """
(async () => {
  const bridge = window.ue.tarvix;
  let sentId = null;
  window.ue.tarvix = {...bridge, CallAction: (a, p, id) => { if (a === 'echo') sentId = id; return bridge.CallAction(a, p, id); }};
  const answer = await window.tarvixStudio.callAction('echo', {not: 'text'});
  window.ue.tarvix = bridge;
  const item = [...document.querySelectorAll('#answers li')].find((li) => li.querySelector('.meta').textContent.startsWith('echo '));
  console.log('E2E-REFUSED ' + JSON.stringify({id: sentId, json: answer.json, text: answer.text, shownAs: item.className, shown: item.querySelector('pre').textContent}));
  window.__tarvixResponse(sentId, btoa('{}'));
  console.log('E2E-DONE');
})();
"""

# Sends CALLS one after the other through window.ue.tarvix.CallAction with the page's own request
# identifiers, and logs each decoded answer as one "E2E-ANSWER {...}" line, then "E2E-DONE".
CALLS_SCRIPT = """
(async () => {
  const calls = %s;
  const decode = window.tarvixStudio.decodeAnswer;
  const answers = new Map();
  window.__tarvixResponse = (id, b64) => { const r = answers.get(id); if (r) { answers.delete(id); r(decode(b64).text); } };
  for (let [action, params, id] of calls) {
    if (typeof params === 'number') params = JSON.stringify({big: 'x'.repeat(params)});  // built here: too big for a command line
    const text = await new Promise((resolve) => { answers.set(id, resolve); window.ue.tarvix.CallAction(action, params, id); });
    const shown = text.length > 2000 ? {length: text.length, head: text.slice(0, 40)} : text;
    // U+2028 and U+2029 escaped too, so that each answer stays on one log line.
    console.log('E2E-ANSWER ' + JSON.stringify({id, text: shown}).replace(/[\\u2028\\u2029]/g, (c) => '\\\\u' + c.charCodeAt(0).toString(16)));
  }
  console.log('E2E-DONE');
})();
"""


def run_editor(project, *args, timeout=120):
    command = [EDITOR, "--project", str(project), *args]
    done = subprocess.run(command, capture_output=True, text=True, timeout=timeout + 60)
    return done.returncode, done.stdout + done.stderr


def answers_in(log):
    found = []
    for line in log.splitlines():
        match = re.search(r"JS \[index\.html:\d+\] E2E-ANSWER (.*)$", line)
        if match:
            found.append(json.loads(match.group(1)))
    return found


# Saves the Studio page through the console from Python once the page's own start-up actions have been answered
# (the scene listing is the last), a few ticks later so that the page has drawn the answers.
SAVE_AFTER_ACTIONS = """
import os
import unreal
import tarvix_ue

# A folder to make, a space in the name.
out = os.path.join(unreal.Paths.project_saved_dir(), "Screenshots", "studio page.png")
state = {"answered": False, "ticks": 0}
outliner = tarvix_ue.ACTIONS["scene.outliner"]

def answered_outliner(params, ctx):
    state["answered"] = True
    return outliner(params, ctx)

tarvix_ue.ACTIONS["scene.outliner"] = answered_outliner

def tick(delta):
    if state["answered"]:
        state["ticks"] += 1
        if state["ticks"] == 3:
            unreal.unregister_slate_post_tick_callback(handle)
            unreal.SystemLibrary.execute_console_command(None, "WebBrowser.SaveScreenshot " + out)
            unreal.log("E2E-SAVED " + str(os.path.isfile(out)))

handle = unreal.register_slate_post_tick_callback(tick)
"""


def png_pixels(data):
    """(width, height, pixels) of an 8-bit RGB or RGBA PNG, pixels as a list of per-pixel byte strings."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, up_left = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = [row[x:x + channels] for row in rows for x in range(0, stride, channels)]
    return width, height, pixels


def copy_plugin(into: Path, with_page=True):
    """A project-local copy of the plug-in (its binaries linked), which the editor prefers to the repository's."""
    target = into / "Plugins" / "Tarvix"
    target.mkdir(parents=True)
    shutil.copy(PLUGIN / "Tarvix.uplugin", target)
    (target / "Binaries").symlink_to(STAGED_PLUGIN / "Binaries", target_is_directory=True)
    (target / "Content").symlink_to(PLUGIN / "Content", target_is_directory=True)
    if with_page:
        # The page's own files are copied; its installed libraries are linked.
        shutil.copytree(PLUGIN / "Resources", target / "Resources", ignore=shutil.ignore_patterns("node_modules"))
        libraries = PLUGIN / "Resources" / "UI" / "node_modules"
        if libraries.exists():
            (target / "Resources" / "UI" / "node_modules").symlink_to(libraries, target_is_directory=True)
    return target


class StudioEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        if not (STAGED_PLUGIN / "Binaries" / "Linux" / "libTarvixEditor.so").exists():
            raise unittest.SkipTest("the editor module is not built")

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="tarvix-e2e-")
        self.tmp = Path(self._tmp.name)
        self.project = self.tmp / "Project"
        self.project.mkdir()

    def tearDown(self):
        self._tmp.cleanup()

    def exchange_files_left(self, project):
        work = project / "Saved" / "Tarvix"
        return sorted(p.name for p in work.glob("re*_*.json")) if work.exists() else []

    def test_studio_opens_and_the_page_gets_its_answer(self):
        code, log = run_editor(self.project, "--studio", "--until-log", "Tarvix Studio answer:", "--timeout", "90")
        self.assertEqual(code, 0, log)
        self.assertIn("LogTarvix: Opening Tarvix Studio UI: file:///", log)
        self.assertIn("LogTarvix: Tarvix Studio UI loaded successfully.", log)
        answer = json.loads(re.search(r"Tarvix Studio answer: (.*)$", log, re.M).group(1))
        self.assertEqual(answer["status"], "ok")
        self.assertEqual(Path(answer["work_dir"]), (self.project / "Saved" / "Tarvix").resolve())
        self.assertEqual(self.exchange_files_left(self.project), [])
        self.assertTrue(list((self.project / "Saved" / "Logs").glob("*.log")))

    def test_awkward_actions_and_parameters_reach_python_and_come_back(self):
        big = 12 * 1024 * 1024
        climbing_id = "../..\\id 'with' quote"
        calls = [
            ["echo", '{"text": "h\\u00e9llo \\u20ac \\ud83d\\ude00"}', "plain"],
            ["it's \\ a 'quoted' action", "{}", "quotes"],
            ["echo", "", "empty-params"],
            ["echo", "{not json", "bad-json"],
            ["echo", "{}", climbing_id],
            ["echo", "{}", "same"],
            ["echo", '{"second": true}', "same"],
            ["line\nbreak", "{}", "newline"],
            ["echo", "{}", "id with cr\r and lf\n"],
            ["echo", "{}", "id with ls\u2028 and ps\u2029"],
            ["echo", "{}", "id with tab\t, esc\u001b, quotes '\" and </script>"],
            ["echo", big, "huge"],
        ]
        script = CALLS_SCRIPT % json.dumps(calls)
        code, log = run_editor(self.project, "--studio", "--exec", "Editor.RunPageScript " + script,
                               "--until-log", "E2E-DONE", "--timeout", "120")
        self.assertEqual(code, 0, log[-3000:])
        got = {a["id"] + ("#2" if a["id"] == "same" and "second" in str(a["text"]) else ""): a["text"]
               for a in answers_in(log)}
        self.assertEqual(json.loads(got["plain"])["echo"], {"text": "héllo € 😀"})
        self.assertEqual(json.loads(got["quotes"])["message"], "Unknown action: it's \\ a 'quoted' action")
        self.assertEqual(json.loads(got["empty-params"])["echo"], {})
        self.assertIn("not valid JSON", json.loads(got["bad-json"])["message"])
        self.assertEqual(json.loads(got[climbing_id])["status"], "ok")
        self.assertEqual(json.loads(got["same"])["echo"], {})
        self.assertEqual(json.loads(got["same#2"])["echo"], {"second": True})
        self.assertEqual(got["newline"], FALLBACK)
        for hostile in ["id with cr\r and lf\n", "id with ls\u2028 and ps\u2029",
                        "id with tab\t, esc\u001b, quotes '\" and </script>"]:
            self.assertEqual(json.loads(got[hostile])["echo"], {}, hostile)
        self.assertGreater(got["huge"]["length"], big)
        self.assertEqual(self.exchange_files_left(self.project), [])
        self.assertFalse((self.project / "Saved" / "req_id 'with' quote.json").exists())

    def test_a_call_the_bridge_refuses_is_settled_with_an_error_the_page_shows(self):
        code, log = run_editor(self.project, "--studio", "--exec", "Editor.RunPageScript " + REFUSED_SCRIPT,
                               "--until-log", "E2E-DONE", "--timeout", "60")
        self.assertEqual(code, 0, log[-3000:])
        refused = json.loads(re.search(r"E2E-REFUSED (.*)$", log, re.M).group(1))
        self.assertIn(f"Tarvix Studio: answer for unknown request {refused['id']}", log)
        self.assertEqual(refused["json"]["status"], "error")
        self.assertTrue(refused["json"]["message"].startswith("The bridge did not take the action: "), refused)
        self.assertEqual(json.loads(refused["text"]), refused["json"])
        self.assertEqual(refused["shownAs"], "error")
        self.assertIn(refused["json"]["message"], refused["shown"])

    def test_without_python_the_page_gets_the_fallback_answer(self):
        code, log = run_editor(self.project, "--no-python", "--studio", "--until-log", "Tarvix Studio answer:",
                               "--timeout", "90")
        self.assertEqual(code, 0, log)
        self.assertIn("Tarvix Studio answer: " + FALLBACK, log)
        self.assertEqual(self.exchange_files_left(self.project), [])

    def test_a_project_path_with_spaces_hash_percent_question_mark_and_apostrophe(self):
        project = self.tmp / "my proj #1 %41 what? it's"
        project.mkdir()
        copy_plugin(project)
        code, log = run_editor(project, "--studio", "--until-log", "Tarvix Studio answer:", "--timeout", "90")
        self.assertEqual(code, 0, log)
        self.assertIn("my%20proj%20%231%20%2541%20what%3F%20it's/Plugins/Tarvix/Resources/UI/index.html", log)
        answer = json.loads(re.search(r"Tarvix Studio answer: (.*)$", log, re.M).group(1))
        self.assertEqual(answer["status"], "ok")
        self.assertEqual(Path(answer["work_dir"]), (project / "Saved" / "Tarvix").resolve())

    def test_a_missing_page_is_logged_and_the_editor_carries_on(self):
        copy_plugin(self.project, with_page=False)
        code, log = run_editor(self.project, "--studio", "--until-log",
                               "Tarvix Studio UI failed to load - verify Resources/UI/index.html.", "--timeout", "60")
        self.assertEqual(code, 0, log)
        self.assertIn("LogTarvix: Error: Tarvix Studio UI failed to load - verify Resources/UI/index.html.", log)

    def test_a_page_from_another_folder_gets_no_bridge(self):
        other = self.tmp / "elsewhere"
        other.mkdir()
        marker = self.tmp / "ran.txt"
        attack = json.dumps({"id": 1, "object": "tarvix", "function": "RunPython",
                             "args": [f"open({str(marker)!r}, 'w').write('x')"]})
        (other / "other.html").write_text(
            "<!DOCTYPE html><script>"
            "console.log('E2E-OTHER bridge=' + !!(window.ue && window.ue.tarvix));"
            f"try {{ window.__tarvixHostCall({json.dumps(attack)}); }} catch (e) {{ console.log('E2E-OTHER no channel'); }}"
            "setTimeout(() => console.log('E2E-OTHER-DONE'), 1500);"
            "</script>", encoding="utf-8")
        script = f"location.href = {json.dumps((other / 'other.html').as_uri())};"
        code, log = run_editor(self.project, "--studio", "--exec", "Editor.RunPageScript " + script,
                               "--until-log", "E2E-OTHER-DONE", "--timeout", "90")
        self.assertEqual(code, 0, log[-3000:])
        self.assertIn("E2E-OTHER bridge=false", log)
        self.assertFalse(marker.exists(), "a page outside the Studio folder ran Python")

    def test_the_page_is_saved_as_a_png_after_its_actions_ran(self):
        script = self.tmp / "save.py"
        script.write_text(SAVE_AFTER_ACTIONS, encoding="utf-8")
        shot = self.project / "Saved" / "Screenshots" / "studio page.png"
        size = "console.log('E2E-SIZE ' + JSON.stringify([innerWidth, innerHeight, devicePixelRatio]))"
        code, log = run_editor(self.project, "--studio", "--exec", "Editor.RunPageScript " + size,
                               "--python", str(script), "--until-log", "E2E-SAVED", "--timeout", "90")
        self.assertEqual(code, 0, log[-3000:])
        self.assertIn("E2E-SAVED True", log)
        self.assertRegex(log, r"LogWebBrowser: Saved file:///\S+/index\.html \(\d+ x \d+ pixels\) as ")
        width, height, ratio = json.loads(re.search(r"E2E-SIZE (.*)$", log, re.M).group(1))
        png_width, png_height, pixels = png_pixels(shot.read_bytes())
        self.assertEqual((png_width, png_height), (round(width * ratio), round(height * ratio)))
        # A page, not a blank: many colours, none of them covering nearly everything.
        counts = {}
        for pixel in pixels:
            counts[pixel] = counts.get(pixel, 0) + 1
        self.assertGreater(len(counts), 50)
        self.assertLess(max(counts.values()), 0.9 * len(pixels))

    def test_a_screenshot_is_refused_without_a_page_or_a_writable_png_path(self):
        (self.tmp / "folder.png").mkdir()
        (self.tmp / "file.txt").write_text("x")
        cases = [
            (str(self.tmp / "page.png"), "no web page is open"),
            (str(self.tmp / "page.jpg"), "does not name a .png file"),
            (str(self.tmp / "folder.png"), "is a folder"),
            (str(self.tmp / "file.txt" / "page.png"), "is not a folder"),
            ("", "give the PNG file to write"),
        ]
        for path, message in cases:
            with self.subTest(path=path):
                code, log = run_editor(self.project, "--exec", f"WebBrowser.SaveScreenshot {path}".strip())
                self.assertEqual(code, 1, log)
                self.assertIn("LogWebBrowser: Error: WebBrowser.SaveScreenshot: ", log)
                self.assertIn(message, log)
        self.assertFalse((self.tmp / "page.png").exists())


if __name__ == "__main__":
    unittest.main()
