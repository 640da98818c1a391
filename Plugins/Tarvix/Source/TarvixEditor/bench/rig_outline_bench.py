"""Outline updates of a category-11 carrier with 128 volume camera handles, driven from Python.

Runs inside the editor (`editor --project DIR --python rig_outline_bench.py`, the number of edits in the
environment variable TARVIX_RIG_BENCH_EDITS; run_rig_bench.py makes the project and starts it). Ours: `set_editor_property("box_size_meters", ...)` on the carrier in a loop, each edit
going through the whole edit pipeline (Modify, PostEditChangeProperty with the lens check, the construction step
and the outline update, the property-changed notification the scene revision tracker hears), with 128 handles in
the level. Peer: the same outline arithmetic in NumPy, one edit at a time (absolute half-extents, the radius
narrowed to single precision, the visibility flags, an empty path), and once more for all edits in one
vectorised call. Prints one JSON line.
"""

import json
import os
import time

import numpy as np
import unreal

EDITS = int(os.environ.get("TARVIX_RIG_BENCH_EDITS", "20000"))
HANDLES = 128


def sizes(count):
    """Box sizes that change on every edit, so that no edit is a no-op."""
    return [(2.0 + (i % 7) * 0.25, 2.0 + (i % 5) * 0.5, 1.0 + (i % 3) * 0.5) for i in range(count)]


def ours(carrier, values):
    vectors = [unreal.Vector(*v) for v in values]
    start = time.perf_counter()
    for vector in vectors:
        carrier.set_editor_property("box_size_meters", vector)
    return time.perf_counter() - start


def peer_loop(values, radius_m, category, sphere):
    arrays = [np.array(v) for v in values]
    start = time.perf_counter()
    for size in arrays:
        forced = (category == 5 or category == 10) if category >= 4 else sphere
        extent = np.abs(size) * 50.0
        if category in (7, 8):
            extent[2] = 0.5
        elif category == 9:
            extent[1:] = 0.5
        radius = np.float32(max(0.000001, radius_m) * 100.0)
        box_visible = not forced and category not in (8, 9)
        path = np.empty((0, 3)) if category not in (8, 9) else None
        _ = (extent, radius, box_visible, forced, path)
    return time.perf_counter() - start


def peer_vectorised(values, radius_m):
    array = np.array(values)
    start = time.perf_counter()
    extents = np.abs(array) * 50.0
    radii = np.full(len(values), np.float32(max(0.000001, radius_m) * 100.0), dtype=np.float32)
    _ = (extents, radii)
    return time.perf_counter() - start


actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
carrier = actors.spawn_actor_from_class(unreal.TarvixInspectorCrop, unreal.Vector(0, 0, 0), unreal.Rotator())
carrier.set_actor_label("Tarvix_Inspector_BenchCarrier")
carrier.set_editor_property("camera_category", 11)
carrier.set_editor_property("volume_samples", HANDLES)
carrier.set_editor_property("edit_individual_camera_positions", True)
for index in range(HANDLES):
    handle = actors.spawn_actor_from_class(
        unreal.TarvixVolumeCameraHandle, unreal.Vector(index % 8 * 20.0 - 70, index // 8 % 4 * 40.0 - 60, index // 32 * 40.0 - 60),
        unreal.Rotator())
    handle.set_actor_label("Tarvix_Vol_%d" % index)
    handle.set_editor_property("carrier", carrier)
    handle.set_editor_property("camera_index", index)

values = sizes(EDITS)
ours(carrier, values[: EDITS // 10])  # warm-up
ours_seconds = min(ours(carrier, values) for _ in range(3))
box = carrier.get_editor_property("box")
expected = values[-1]
extent = box.get_unscaled_box_extent()
assert abs(extent.x - expected[0] * 50) < 1e-9 and abs(extent.z - expected[2] * 50) < 1e-9, extent
peer_seconds = min(peer_loop(values, 1.0, 11, False) for _ in range(3))
vector_seconds = min(peer_vectorised(values, 1.0) for _ in range(3))
print(json.dumps({
    "edits": EDITS,
    "handles": HANDLES,
    "ours_updates_per_second": EDITS / ours_seconds,
    "numpy_loop_updates_per_second": EDITS / peer_seconds,
    "numpy_vectorised_updates_per_second": EDITS / vector_seconds if vector_seconds > 0 else float("inf"),
    "ours_microseconds_per_update": ours_seconds / EDITS * 1e6,
    "ratio_numpy_loop_over_ours": (EDITS / peer_seconds) / (EDITS / ours_seconds),
}))
