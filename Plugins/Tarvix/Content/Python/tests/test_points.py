"""The Points panel's pure pieces: area-weighted sampling, the view test, the colours by camera count and the
update-rate line, and the refusals of its actions' parameters."""

import json
import sys
import tempfile
import unittest
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import tarvix_points  # noqa: E402
import tarvix_ue  # noqa: E402

# Two squares side by side in z = 0: a 1 x 1 one (x 0..1) and a 3 x 1 one (x 1..4), two triangles each.
VERTICES = np.array([[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [4, 0, 0], [4, 1, 0]], dtype=float)
TRIANGLES = np.array([[0, 1, 2], [0, 2, 3], [1, 4, 5], [1, 5, 2]])


class SamplingTest(unittest.TestCase):
    def test_points_lie_on_the_surface_spread_by_area_and_repeat_with_the_seed(self):
        points, chosen = tarvix_points.sample_surface(VERTICES, TRIANGLES, 20000, seed=3)
        self.assertEqual(points.shape, (20000, 3))
        self.assertTrue((points[:, 2] == 0).all())
        self.assertTrue(((points[:, 0] >= 0) & (points[:, 0] <= 4) & (points[:, 1] >= 0) & (points[:, 1] <= 1)).all())
        # A quarter of the area lies in the small square; points fall evenly along x within the large one.
        self.assertAlmostEqual((points[:, 0] < 1).mean(), 0.25, delta=0.015)
        self.assertAlmostEqual((points[:, 0] > 2.5).mean(), 0.375, delta=0.015)
        # Each point lies inside the triangle it was drawn from (barycentric weights in 0..1).
        a, b, c = (VERTICES[TRIANGLES[chosen, k]] for k in range(3))
        area = np.cross(b - a, c - a)[:, 2]
        u = np.cross(b - points, c - points)[:, 2] / area
        v = np.cross(c - points, a - points)[:, 2] / area
        self.assertTrue(((u >= -1e-9) & (v >= -1e-9) & (u + v <= 1 + 1e-9)).all())
        again, _ = tarvix_points.sample_surface(VERTICES, TRIANGLES, 20000, seed=3)
        other, _ = tarvix_points.sample_surface(VERTICES, TRIANGLES, 20000, seed=4)
        self.assertTrue(np.array_equal(points, again))
        self.assertFalse(np.array_equal(points, other))

    def test_a_surface_without_area_gives_no_points(self):
        flat = np.array([[0, 0, 0], [1, 0, 0], [2, 0, 0]], dtype=float)
        for vertices, triangles, count in ((flat, np.array([[0, 1, 2]]), 10), (VERTICES, TRIANGLES, 0)):
            points, chosen = tarvix_points.sample_surface(vertices, triangles, count, seed=1)
            self.assertEqual((points.shape, chosen.shape), ((0, 3), (0,)))


class ViewTest(unittest.TestCase):
    def test_points_inside_and_outside_a_90_degree_16_9_view(self):
        # Camera at the origin looking along +X, right +Y, up +Z: at 100 cm ahead the view spans +-100 cm to
        # the sides and +-56.25 cm up and down.
        cases = [((100, 0, 0), True), ((100, 99, 0), True), ((100, 101, 0), False), ((100, 0, 56), True),
                 ((100, 0, 57), False), ((-100, 0, 0), False), ((0, 0, 0), False), ((100, -99.9, -56.2), True)]
        points = np.array([p for p, _ in cases], dtype=float)
        inside = tarvix_points.in_view(points, np.zeros(3), np.array([1.0, 0, 0]), np.array([0, 1.0, 0]),
                                       np.array([0, 0, 1.0]), 90.0, 16 / 9)
        self.assertEqual(inside.tolist(), [expected for _, expected in cases])

    def test_colours_by_camera_count_stop_at_the_last(self):
        colors = tarvix_points.seen_colors(np.array([0, 1, 4, 9]))
        palette = [list(c) for c in tarvix_points.SEEN_COLORS]
        self.assertEqual(colors.tolist(), [palette[0], palette[1], palette[4], palette[4]])


class UpdateRateTest(unittest.TestCase):
    def test_the_line_the_command_logs(self):
        line = ("[2026.12.19-22.00.48:406][  0]LogLevelEditor: Display: Viewport realtime overrides: Tarvix Cesium "
                "Capture (realtime), Other, with comma (not realtime); UI throttling disable requests: 2; CPU "
                "throttled when not foreground: no")
        self.assertEqual(tarvix_points.parse_update_rate(line), {
            "viewport_realtime_overrides": [{"name": "Tarvix Cesium Capture", "realtime": True},
                                            {"name": "Other, with comma", "realtime": False}],
            "ui_throttle_disable_requests": 2, "cpu_throttled_when_not_foreground": False})
        idle = ("Viewport realtime overrides: none; UI throttling disable requests: 0; CPU throttled when not "
                "foreground: yes")
        self.assertEqual(tarvix_points.parse_update_rate(idle)["viewport_realtime_overrides"], [])
        self.assertIsNone(tarvix_points.parse_update_rate("LogPython: something else"))


class ActionRefusalTest(unittest.TestCase):
    def call(self, name, params):
        with tempfile.TemporaryDirectory() as tmp:
            request, response = Path(tmp) / "req.json", Path(tmp) / "resp.json"
            request.write_text(json.dumps(params), encoding="utf-8")
            tarvix_ue._handle_bridge_file_call(name, str(request), str(response))
            return json.loads(response.read_text(encoding="utf-8"))

    def test_bad_parameters_and_no_editor_are_error_answers(self):
        cases = [("points.verify", {"count": 0}, '"count" must be a whole number from 1 to 1000000'),
                 ("points.verify", {"count": True}, '"count" must be a whole number'),
                 ("points.verify", {"seed": -1}, '"seed" must be a whole number from 0'),
                 ("points.verify", {"tolerance_cm": "big"}, '"tolerance_cm" must be a number'),
                 ("points.streaming", {"active": "yes"}, '"active" must be true'),
                 ("points.streaming", [], "must be a JSON object"),
                 ("points.verify", {}, "only available inside the editor")]
        for name, params, message in cases:
            with self.subTest(name=name, params=params):
                answer = self.call(name, params)
                self.assertEqual(answer["status"], "error")
                self.assertIn(message, answer["message"])


if __name__ == "__main__":
    unittest.main()
