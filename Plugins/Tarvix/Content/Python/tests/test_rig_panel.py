"""The Rig panel's pure helpers: the outline in words, and the words the panel accepts."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import tarvix_rig_panel as panel  # noqa: E402
import tarvix_spawn_machine as machine  # noqa: E402


def ring(points, half_x, half_y):
    """`points` path points whose farthest reach is half_x along X and half_y along Y."""
    return [[half_x, 0.0, 0.0], [0.0, -half_y, 0.0], [-half_x, 0.0, 0.0]] + [[0.0, 0.0, 0.0]] * (points - 3)


class OutlineTextTest(unittest.TestCase):
    def test_the_visible_outline_in_words(self):
        box = {"visible": True, "extent_cm": [100.0, 75.0, 0.5]}
        hidden_box = {**box, "visible": False}
        cases = [
            ({"box": box}, "box 200 x 150 x 1 cm"),
            ({"box": hidden_box, "sphere": {"visible": True, "radius_cm": 100.0}}, "sphere of radius 100 cm"),
            ({"box": hidden_box, "path": {"visible": True, "closed": True, "points_cm": ring(64, 150, 100)}},
             "ring of 64 points, 300 x 200 cm"),
            ({"path": {"visible": True, "closed": False, "points_cm": ring(64, 150, 100)}},
             "arc of 64 points, 300 x 200 cm"),
            ({"path": {"visible": True, "closed": False, "points_cm": [[-100.0, 0, 0], [100.0, 0, 0]]}},
             "line of 2 points, 200 cm long"),
            ({"box": hidden_box, "path": {"visible": False, "closed": False, "points_cm": []}}, "no outline shown"),
        ]
        for shapes, text in cases:
            with self.subTest(text):
                self.assertEqual(panel.outline_text(shapes), text)


class WordsTest(unittest.TestCase):
    def test_the_panel_offers_the_spawn_machines_words_in_order(self):
        self.assertEqual(tuple(c["word"] for c in panel.commands()), machine.SHORTCUT_WORDS)
        self.assertTrue(all(c["chord"].startswith("Shift+Alt+") for c in panel.commands()))

    def test_anything_else_is_refused_naming_the_words(self):
        for word in (None, "", "move:+W", "select ", 3):
            with self.subTest(word=word), self.assertRaises(panel.RigPanelError) as refused:
                panel.chord_of(word)
            self.assertIn("select, spawn, edit", str(refused.exception))


if __name__ == "__main__":
    unittest.main()
