"""Camera generation of the carriers, category by category, over plain settings records (no editor needed)."""

import math
import sys
import unittest
from dataclasses import replace
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from tarvix_rig import CarrierSettings, camera_poses, generate, read_carrier  # noqa: E402
from tarvix_rig import frames, layouts  # noqa: E402
from tarvix_rig.generate import volume_positions  # noqa: E402
from tarvix_rig.handles import handle_range  # noqa: E402
from tarvix_rig.render import pinhole_intrinsics  # noqa: E402


def carrier(**changes):
    return replace(CarrierSettings(carrier_id="Rig"), **changes)


def forward(rotation):
    """Unit look directions of (pitch, yaw, roll) rows."""
    p, y = np.radians(rotation[:, 0]), np.radians(rotation[:, 1])
    return np.stack([np.cos(p) * np.cos(y), np.cos(p) * np.sin(y), np.sin(p)], axis=1)


def normalise_like_a_handle(world, settings):
    """The handle's normalisation: into the carrier's frame, divided by the full box size in centimetres."""
    axes = frames.rotation_axes(*settings.rotation)
    local = ((np.asarray(world) - settings.location) @ axes.T) * frames.safe_reciprocal(settings.scale)
    return local / (np.asarray(settings.box_size_meters) * 100.0)


class CategoryTableTest(unittest.TestCase):
    def test_each_category_with_the_default_settings(self):
        # value, label, cameras: 6 faces x 9 samples on boxes, 9 on spheres, ring, line and C7, 27 in C8.
        cases = [(0, "C1", 54), (1, "C1", 54), (2, "C1", 54), (3, "C1", 54), (4, "C2", 54), (5, "C3", 9),
                 (6, "C4", 54), (7, "C7", 9), (8, "C5", 9), (9, "C6", 9), (10, "C3", 9), (11, "C8", 27)]
        for value, label, count in cases:
            with self.subTest(category=value):
                cameras = generate(carrier(camera_category=value))
                self.assertEqual((cameras.category.label, len(cameras)), (label, count))
                self.assertEqual(cameras.index.tolist(), list(range(1, count + 1)))
                self.assertIsNone(cameras.reason)
                if value in (7, 11):
                    self.assertEqual((cameras.panorama_width, cameras.horizontal_fov_deg), (2048, None))
                else:
                    self.assertEqual((cameras.panorama_width, cameras.horizontal_fov_deg), (None, 60.0))

    def test_categories_0_to_3_follow_the_sphere_flag(self):
        self.assertEqual(len(generate(carrier(camera_category=2, sphere=True))), 9)
        self.assertEqual(len(generate(carrier(camera_category=4, sphere=True))), 54)  # 4 is always a box

    def test_carriers_that_generate_nothing_say_why(self):
        cases = [
            (dict(carrier_enabled=False), "it is disabled"),
            (dict(azimuth_span_deg=0.0), "azimuth span is 0"),
            (dict(camera_category=11, azimuth_span_deg=0.0), "azimuth span is 0"),
            (dict(elevation_min_deg=30.0, elevation_max_deg=10.0), "elevation limits are empty"),
            (dict(enabled_faces=(False,) * 6), "every face of its box is off"),
            (dict(use_global_faces=False, face_samples=(0,) * 6), "every face of its box is off"),
            (dict(camera_outward=False, camera_inward=False), "neither outward nor inward"),
            (dict(camera_category=11, volume_samples=0), "volume_samples is 0"),
            (dict(camera_category=7, surface_samples=0), "surface_samples is 0"),
            (dict(camera_category=5, surface_samples=0), "surface_samples is 0"),
            (dict(camera_category=9, azimuth_center_deg=90.0, azimuth_span_deg=10.0, surface_samples=2),
             "no sample lies inside"),
            (dict(camera_category=12), "outside 0 to 11"),
        ]
        for changes, words in cases:
            with self.subTest(**{k: str(v) for k, v in changes.items()}):
                cameras = generate(carrier(**changes))
                self.assertEqual(len(cameras), 0)
                self.assertIn("Carrier Rig generates no camera", cameras.reason)
                self.assertIn(words, cameras.reason)
                poses = camera_poses(carrier(**changes))
                self.assertEqual((list(poses), poses.reason), ([], cameras.reason))


class VolumeTest(unittest.TestCase):
    def test_exact_counts_in_balanced_layers_and_rows(self):
        for count in (1, 2, 7, 27, 1000, 200000):
            with self.subTest(count=count):
                points = layouts.volume_grid(count)
                self.assertEqual(points.shape, (count, 3))
                self.assertTrue((np.abs(points) < 0.5).all())
                self.assertEqual(len(np.unique(points, axis=0)), count)
                layers, per_layer = np.unique(points[:, 2], return_counts=True)
                self.assertLessEqual(per_layer.max() - per_layer.min(), 1)
                self.assertGreaterEqual(len(layers) ** 3, count)
                self.assertLess((len(layers) - 1) ** 3, count)
                for z in layers[:3]:
                    _, per_row = np.unique(points[points[:, 2] == z, 1], return_counts=True)
                    self.assertLessEqual(per_row.max() - per_row.min(), 1)
        self.assertEqual(layouts.volume_grid(1).tolist(), [[0.0, 0.0, 0.0]])

    def test_27_is_a_three_by_three_by_three_grid_from_the_lowest_corner(self):
        points = layouts.volume_grid(27)
        third = 1.0 / 3.0
        self.assertTrue(np.allclose(points[0], [-third, -third, -third]))
        self.assertTrue(np.allclose(points[1], [0.0, -third, -third]))  # along x first, then y, then z
        self.assertTrue(np.allclose(points[3], [-third, 0.0, -third]))
        self.assertTrue(np.allclose(points[26], [third, third, third]))

    def test_the_layout_does_not_depend_on_the_box_and_overrides_are_keyed_one_based(self):
        settings = carrier(camera_category=11, volume_samples=7, box_size_meters=(4.0, 2.0, 1.0),
                           location=(100.0, -50.0, 30.0), rotation=(10.0, 30.0, -20.0), scale=(2.0, 1.0, 0.5),
                           camera_position_overrides={1: (0.25, -0.5, 0.0), 7: (0.5, 0.5, 0.5), 8: (9.0, 9.0, 9.0)})
        cameras = generate(settings)
        self.assertEqual(len(cameras), 7)
        normalised = normalise_like_a_handle(cameras.location, settings)
        expected = layouts.volume_grid(7)
        expected[0], expected[6] = (0.25, -0.5, 0.0), (0.5, 0.5, 0.5)
        self.assertTrue(np.allclose(normalised, expected))
        self.assertTrue(np.allclose(volume_positions(settings), expected))
        self.assertTrue(np.allclose(cameras.rotation, [[10.0, 30.0, -20.0]] * 7))  # panoramas turn with the carrier

    def test_panoramas_ignore_the_elevation_and_a_partial_sector(self):
        limited = generate(carrier(camera_category=11, azimuth_span_deg=90.0, elevation_min_deg=40.0))
        self.assertEqual(len(limited), 27)

    def test_the_plane_of_c7_lies_on_the_floor_rectangle(self):
        cameras = generate(carrier(camera_category=7, surface_samples=6, box_size_meters=(4.0, 2.0, 3.0)))
        self.assertEqual(len(cameras), 6)
        self.assertTrue((cameras.location[:, 2] == 0.0).all())
        self.assertTrue((np.abs(cameras.location[:, 0]) < 200.0).all() and (np.abs(cameras.location[:, 1]) < 100).all())


class HandleRangeTest(unittest.TestCase):
    def test_at_most_128_from_the_first_camera_to_edit(self):
        cases = [((27, 1), range(1, 28)), ((1000, 1), range(1, 129)), ((1000, 900), range(900, 1001)),
                 ((1000, 1001), range(1001, 1001)), ((200000, 199990), range(199990, 200001)), ((0, 1), range(1, 1))]
        for (count, first), expected in cases:
            with self.subTest(count=count, first=first):
                self.assertEqual(handle_range(count, first), expected)


class SurfaceTest(unittest.TestCase):
    def test_box_faces_offsets_and_directions(self):
        settings = carrier(camera_category=4, surface_samples=1, offset_meters=0.1, camera_inward=True)
        cameras = generate(settings)
        # One sample per face (+X, -X, +Y, -Y, +Z, -Z), each with an outward then an inward camera.
        normals = np.array([[1, 0, 0], [-1, 0, 0], [0, 1, 0], [0, -1, 0], [0, 0, 1], [0, 0, -1]], dtype=float)
        self.assertTrue(np.allclose(cameras.location, np.repeat(normals * 110.0, 2, axis=0)))
        looks = np.stack([normals, -normals], axis=1).reshape(-1, 3)
        self.assertTrue(np.allclose(forward(cameras.rotation), looks, atol=1e-12))
        self.assertTrue((cameras.rotation[:, 2] == 0).all())

    def test_faces_on_and_off_and_their_own_counts(self):
        own = carrier(use_global_faces=False, face_samples=(4, -1, 0, 1, 1, 1),
                      enabled_faces=(True, True, True, True, True, False))
        self.assertEqual(len(generate(own)), 4 + 9 + 0 + 1 + 1)
        self.assertEqual(len(generate(replace(own, use_global_faces=True))), 5 * 9)

    def test_a_rotated_scaled_and_moved_carrier(self):
        settings = carrier(camera_category=4, surface_samples=1, offset_meters=0.0, location=(1000.0, 0.0, 0.0),
                           rotation=(0.0, 90.0, 0.0), scale=(2.0, 1.0, 1.0), enabled_faces=(True,) + (False,) * 5)
        cameras = generate(settings)
        # +X face of a 2 m box scaled twice along X, turned to face world +Y.
        self.assertTrue(np.allclose(cameras.location, [[1000.0, 200.0, 0.0]]))
        self.assertTrue(np.allclose(cameras.rotation, [[0.0, 90.0, 0.0]]))

    def test_c4_aims_at_the_centre(self):
        cameras = generate(carrier(camera_category=6, surface_samples=4, offset_meters=0.0, camera_outward=False,
                                   camera_inward=True))
        self.assertTrue(np.allclose(forward(cameras.rotation),
                                    -cameras.location / np.linalg.norm(cameras.location, axis=1, keepdims=True)))

    def test_the_bevel_rounds_the_edges(self):
        # 36 samples per face in 6 rows of 6: at 16.7 cm (flat) and 50 cm and 83.3 cm from the centre, the last
        # two within the 50 cm rounding; 83.3 cm is 60 degrees around the edge.
        for steps, turns in ((1, {45.0}), (3, {15.0, 45.0})):
            with self.subTest(steps=steps):
                cameras = generate(carrier(camera_category=4, surface_samples=36, bevel_meters=0.5, bevel_steps=steps,
                                           offset_meters=0.0))
                inner = np.clip(cameras.location, -50.0, 50.0)
                self.assertTrue(np.allclose(np.linalg.norm(cameras.location - inner, axis=1), 50.0))
                beyond = np.count_nonzero(np.abs(cameras.location) > 50.0 + 1e-9, axis=1)
                looks = forward(cameras.rotation)
                # A camera's turn away from the nearest axis: 0 on the flat part of a face, in whole steps of
                # 90 / steps (at their middles) on an edge.
                turn = np.round(np.degrees(np.arccos(np.clip(np.abs(looks).max(axis=1), -1.0, 1.0))), 9)
                self.assertEqual(set(turn[beyond == 1]), {0.0})
                self.assertEqual(set(turn[beyond == 2]), turns)

    def test_angular_limits_on_the_box(self):
        half = generate(carrier(camera_category=4, surface_samples=9, azimuth_center_deg=0.0, azimuth_span_deg=180.0))
        azimuth, _, horizontal = frames.azimuth_elevation(half.location)
        self.assertTrue(((np.abs(azimuth) <= 90.0 + 1e-9) | (horizontal < 1e-9)).all())
        self.assertLess(len(half), 54)
        upper = generate(carrier(camera_category=4, elevation_min_deg=0.0))
        self.assertTrue((upper.location[:, 2] >= -1e-9).all())

    def test_the_sphere_within_its_limits(self):
        settings = carrier(camera_category=5, surface_samples=200, radius_meters=2.0, offset_meters=0.5,
                           azimuth_center_deg=90.0, azimuth_span_deg=90.0, elevation_min_deg=0.0,
                           elevation_max_deg=45.0)
        cameras = generate(settings)
        self.assertEqual(len(cameras), 200)
        self.assertTrue(np.allclose(np.linalg.norm(cameras.location, axis=1), 250.0))
        azimuth, elevation, _ = frames.azimuth_elevation(cameras.location)
        self.assertTrue(((azimuth >= 45.0 - 1e-9) & (azimuth <= 135.0 + 1e-9)).all())
        self.assertTrue(((elevation >= 0.0) & (elevation <= 45.0 + 1e-9)).all())
        self.assertTrue(np.allclose(forward(cameras.rotation), cameras.location / 250.0))


class RingAndLineTest(unittest.TestCase):
    def test_the_ring_of_64_is_the_guide_path(self):
        cameras = generate(carrier(camera_category=8, surface_samples=64, azimuth_center_deg=10.0, offset_meters=0.0))
        azimuth, _, _ = frames.azimuth_elevation(cameras.location)
        expected = 10.0 + np.arange(64) * 5.625
        self.assertTrue(np.allclose(np.mod(azimuth - expected + 180.0, 360.0) - 180.0, 0.0))

    def test_the_arc_ends_on_the_sector_and_the_ellipse(self):
        arc = generate(carrier(camera_category=8, surface_samples=64, azimuth_span_deg=90.0, offset_meters=0.0))
        azimuth, _, _ = frames.azimuth_elevation(arc.location)
        self.assertAlmostEqual(azimuth[0], -45.0)
        self.assertAlmostEqual(azimuth[-1], 45.0)
        self.assertTrue(np.allclose(np.diff(azimuth), 90.0 / 63.0))
        ellipse = generate(carrier(camera_category=8, surface_samples=4, box_size_meters=(4.0, 2.0, 1.0),
                                   offset_meters=0.0))
        self.assertTrue(np.allclose(ellipse.location, [[200, 0, 0], [0, -100, 0], [-200, 0, 0], [0, 100, 0]],
                                    atol=1e-9))
        self.assertTrue(np.allclose(forward(ellipse.rotation), [[1, 0, 0], [0, -1, 0], [-1, 0, 0], [0, 1, 0]],
                                    atol=1e-9))
        # Off the axes an ellipse's camera looks along its normal, not away from the centre.
        tilted = generate(carrier(camera_category=8, surface_samples=8, box_size_meters=(4.0, 2.0, 1.0),
                                  offset_meters=0.0))
        look = forward(tilted.rotation)[1]
        self.assertAlmostEqual(look[0] / -look[1], 0.5)  # (cos a / 200, -sin a / 100) at a = 45 degrees

    def test_the_line_from_end_to_end_looking_right(self):
        cameras = generate(carrier(camera_category=9, surface_samples=5, box_size_meters=(4.0, 9.0, 9.0),
                                   offset_meters=0.0))
        self.assertTrue(np.allclose(cameras.location[:, 0], [-200, -100, 0, 100, 200]))
        self.assertTrue((cameras.location[:, 1:] == 0).all())
        self.assertTrue(np.allclose(cameras.rotation, [[0.0, 90.0, 0.0]] * 5))
        one = generate(carrier(camera_category=9, surface_samples=1))
        self.assertTrue(np.allclose(one.location, [[0.0, 2.0, 0.0]]))  # the centre, offset along the look


class FramesAndLensTest(unittest.TestCase):
    def test_rotations_follow_the_editor(self):
        cases = [((0, 90, 0), [1, 0, 0], [0, 1, 0]), ((90, 0, 0), [1, 0, 0], [0, 0, 1]),
                 ((0, 0, 90), [0, 0, 1], [0, 1, 0]), ((0, 0, 90), [0, 1, 0], [0, 0, -1])]
        for rotator, local, world in cases:
            with self.subTest(rotator=rotator, local=local):
                self.assertTrue(np.allclose(np.array(local, dtype=float) @ frames.rotation_axes(*rotator), world))

    def test_the_lens_at_a_width(self):
        lens = pinhole_intrinsics(90.0, 1.0, 36.0, 24.0, 1920)
        self.assertEqual((lens["width"], lens["height"], lens["cx"], lens["cy"]), (1920, 1280, 960.0, 640.0))
        self.assertAlmostEqual(lens["fx"], 960.0)
        self.assertAlmostEqual(pinhole_intrinsics(90.0, 1.5, 36.0, 24.0, 1920)["fy"], 1440.0)


class ReaderTest(unittest.TestCase):
    def test_an_actor_is_read_through_its_editor_properties(self):
        class Vector:
            def __init__(self, x, y, z):
                self.x, self.y, self.z = x, y, z

        class Rotator:
            pitch, yaw, roll = 5.0, 45.0, 0.0

        class Actor:
            values = {"camera_category": 11, "volume_samples": 3, "box_size_meters": Vector(1.0, 2.0, 3.0),
                      "camera_position_overrides": {2: Vector(0.1, 0.2, 0.3)}, "enabled_faces": [True] * 6}

            def get_editor_property(self, name):
                return self.values.get(name, getattr(CarrierSettings(), name))

            def get_actor_location(self):
                return Vector(1.0, 2.0, 3.0)

            def get_actor_rotation(self):
                return Rotator()

            def get_actor_scale3d(self):
                return Vector(1.0, 1.0, 2.0)

        settings = read_carrier(Actor())
        self.assertEqual((settings.camera_category, settings.volume_samples), (11, 3))
        self.assertEqual(settings.box_size_meters, (1.0, 2.0, 3.0))
        self.assertEqual(settings.camera_position_overrides, {2: (0.1, 0.2, 0.3)})
        self.assertEqual((settings.location, settings.rotation, settings.scale),
                         ((1.0, 2.0, 3.0), (5.0, 45.0, 0.0), (1.0, 1.0, 2.0)))
        self.assertEqual(len(camera_poses(Actor())), 3)


class PicturesTest(unittest.TestCase):
    def test_the_documented_pictures_are_what_the_code_draws(self):
        import contextlib
        import io
        import runpy
        import tempfile

        folder = Path(__file__).resolve().parents[5] / "docs" / "camera-rigs"
        make_pictures = runpy.run_path(str(folder / "make_pictures.py"))
        with tempfile.TemporaryDirectory() as out:
            with contextlib.redirect_stdout(io.StringIO()):
                make_pictures["main"](out)
            drawn = sorted(Path(out).glob("*.svg"))
            self.assertEqual([p.name for p in drawn], sorted(p.name for p in folder.glob("*.svg")))
            for path in drawn:
                self.assertEqual(path.read_text(), (folder / path.name).read_text(), path.name)


if __name__ == "__main__":
    unittest.main()
