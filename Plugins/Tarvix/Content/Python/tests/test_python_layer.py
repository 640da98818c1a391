"""The Python layer's contract with the editor module: every call writes one JSON answer."""

import json
import os
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import tarvix_spawn_machine  # noqa: E402
import tarvix_ue  # noqa: E402


class BridgeFileCallTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="tarvix work 'dir' ")
        self.work = Path(self._dir.name)
        self.request = self.work / "req_1.json"
        self.response = self.work / "resp_1.json"

    def tearDown(self):
        self._dir.cleanup()

    def call(self, action, request_bytes):
        if request_bytes is not None:
            self.request.write_bytes(request_bytes)
        tarvix_ue._handle_bridge_file_call(action, str(self.request), str(self.response))
        return json.loads(self.response.read_text(encoding="utf-8"))

    def test_answers(self):
        huge = json.dumps({"blob": "x" * (20 * 1024 * 1024)}).encode()
        cases = [
            # action, request bytes, expected status, check
            ("echo", b'{"a": [1, 2], "t": "\xc3\xa9\xe2\x82\xac"}', "ok", lambda r: r["echo"] == {"a": [1, 2], "t": "é€"}),
            ("echo", b"", "ok", lambda r: r["echo"] == {}),
            ("echo", None, "error", lambda r: r["message"].startswith("Could not read the request of echo:")),
            ("echo", b"\xef\xbb\xbf[3]", "ok", lambda r: r["echo"] == [3]),
            ("echo", huge, "ok", lambda r: len(r["echo"]["blob"]) == 20 * 1024 * 1024),
            ("echo", b"{not json", "error", lambda r: "not valid JSON" in r["message"]),
            ("echo", b"[" * 100000 + b"]" * 100000, "error",
             lambda r: r["message"].startswith("The parameters of echo are nested too deeply:")),
            # A lone surrogate (half of an emoji) parses, but no UTF-8 answer can carry it back.
            ("echo", b'{"t": "\\ud83d"}', "error",
             lambda r: r["message"].startswith("The answer could not be encoded as UTF-8")),
            ("no.such 'action'\\", b"{}", "error", lambda r: r["message"] == "Unknown action: no.such 'action'\\"),
            ("studio.info", b"{}", "ok", lambda r: r["work_dir"] == str(self.work) and "echo" in r["actions"]),
            ("studio.payload", b'{"bytes": 5}', "ok", lambda r: r["payload"] == "xxxxx"),
            ("studio.payload", b'{"bytes": 67108865}', "error", lambda r: "studio.payload needs" in r["message"]),
            ("studio.payload", b'{"bytes": "5"}', "error", lambda r: "studio.payload needs" in r["message"]),
        ]
        for action, request, status, check in cases:
            with self.subTest(action=action, request=(request or b"")[:20]):
                if self.request.exists():
                    self.request.unlink()
                answer = self.call(action, request)
                self.assertEqual(answer["status"], status)
                self.assertTrue(check(answer), answer if len(str(answer)) < 500 else "(large)")

    def test_failing_handler_answers_instead_of_raising(self):
        @tarvix_ue.action("test.fails")
        def _fails(params, ctx):
            raise RuntimeError("boom")

        try:
            answer = self.call("test.fails", b"{}")
        finally:
            del tarvix_ue.ACTIONS["test.fails"]
        self.assertEqual(answer, {"status": "error", "message": "test.fails failed: boom"})

    def test_unencodable_answer_becomes_an_error(self):
        tarvix_ue.ACTIONS["test.nan"] = lambda params, ctx: {"value": float("nan")}
        try:
            answer = self.call("test.nan", b"{}")
        finally:
            del tarvix_ue.ACTIONS["test.nan"]
        self.assertEqual(answer["status"], "error")

    def test_answers_that_json_or_utf8_cannot_carry_become_errors(self):
        deep = []
        for _ in range(100000):
            deep = [deep]
        answers = {
            "test.surrogate": ({"text": "cut \ud83d"}, "The answer could not be encoded as UTF-8"),
            "test.deep": (deep, "The answer could not be encoded as JSON"),
        }
        for name, (result, message) in answers.items():
            with self.subTest(name=name):
                tarvix_ue.ACTIONS[name] = lambda params, ctx, result=result: result
                try:
                    answer = self.call(name, b"{}")
                finally:
                    del tarvix_ue.ACTIONS[name]
                self.assertEqual(answer["status"], "error")
                self.assertTrue(answer["message"].startswith(message), answer["message"])

    def test_answer_is_utf8_without_bom(self):
        self.call("echo", '{"t": "ü"}'.encode())
        raw = self.response.read_bytes()
        self.assertFalse(raw.startswith(b"\xef\xbb\xbf"))
        self.assertIn("ü".encode(), raw)

    def test_unwritable_response_does_not_raise(self):
        self.request.write_bytes(b"{}")
        tarvix_ue._handle_bridge_file_call("echo", str(self.request), str(self.work / "missing" / "resp.json"))


class SpawnMachineShortcutTest(unittest.TestCase):
    def test_the_eleven_words(self):
        expected = {
            "select": ("select", None, 0), "spawn": ("spawn", None, 0), "edit": ("edit", None, 0),
            "apply": ("apply", None, 0), "cancel": ("cancel", None, 0),
            "move:-X": ("move", "X", -1), "move:+X": ("move", "X", 1), "move:-Y": ("move", "Y", -1),
            "move:+Y": ("move", "Y", 1), "move:-Z": ("move", "Z", -1), "move:+Z": ("move", "Z", 1),
        }
        self.assertEqual(set(expected), set(tarvix_spawn_machine.SHORTCUT_WORDS))
        for word, (verb, axis, sign) in expected.items():
            parsed = tarvix_spawn_machine.shortcut(word)
            self.assertEqual((parsed.verb, parsed.axis, parsed.sign), (verb, axis, sign), word)

    def test_other_words_are_rejected_by_name(self):
        for word in ["", "Select", "move:X", "move:+W", "spawn ", None, 3]:
            with self.subTest(word=word):
                with self.assertRaisesRegex(ValueError, "Unknown Spawn Machine shortcut"):
                    tarvix_spawn_machine.shortcut(word)


if __name__ == "__main__":
    unittest.main()
