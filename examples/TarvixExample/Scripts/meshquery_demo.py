"""Runs the mesh query demo inside the editor's Python: a noisy sphere, its hierarchy, every query mode.

    editor --project examples/TarvixExample --python examples/TarvixExample/Scripts/meshquery_demo.py
"""

import time

import numpy as np
import unreal
from tarvix_meshquery import MeshQuery


def noisy_sphere(subdivisions: int, radius: float = 100.0) -> np.ndarray:
    """A closed sphere as (N, 3, 3) triangles: the six faces of a cube cut into squares and pushed out."""
    steps = np.linspace(-1.0, 1.0, subdivisions + 1)
    u, v = np.meshgrid(steps, steps, indexing="ij")
    triangles = []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            grid = np.empty(u.shape + (3,))
            grid[..., axis] = sign
            grid[..., (axis + 1) % 3] = u
            grid[..., (axis + 2) % 3] = v
            a, b, c, d = grid[:-1, :-1], grid[1:, :-1], grid[1:, 1:], grid[:-1, 1:]
            first, second = (np.stack([a, b, c], -2), np.stack([a, c, d], -2))
            triangles += [first.reshape(-1, 3, 3), second.reshape(-1, 3, 3)]
    points = np.concatenate(triangles)
    direction = points / np.linalg.norm(points, axis=-1, keepdims=True)
    bumps = 1.0 + 0.03 * np.sin(7.0 * direction[..., 0]) * np.cos(5.0 * direction[..., 1])
    return radius * direction * bumps[..., None]


def timed(label: str, count: int, run):
    start = time.perf_counter()
    result = run()
    seconds = time.perf_counter() - start
    unreal.log(f"meshquery {label}: {count} queries in {seconds * 1000:.1f} ms ({count / seconds:,.0f} per second)")
    return result


def main() -> None:
    rng = np.random.default_rng(7)
    mesh = MeshQuery(noisy_sphere(64))
    unreal.log(f"meshquery mesh: {len(mesh.triangles)} triangles, {len(mesh.nodes)} nodes, "
               f"hierarchy built in {mesh.build_seconds * 1000:.0f} ms")
    count = 20000
    # Query points scattered around the surface (radius 70 to 130), as scans and camera rigs give them.
    directions = rng.normal(size=(count, 3))
    directions /= np.linalg.norm(directions, axis=1, keepdims=True)
    points = directions * rng.uniform(70.0, 130.0, (count, 1))
    directions = rng.normal(size=(count, 3))
    ends = points + rng.uniform(-10.0, 10.0, (count, 3))

    closest = timed("closest points", count, lambda: mesh.closest_points(points))
    rays = timed("ray hits", count, lambda: mesh.ray_hits(points, directions))
    segments = timed("segment distances", count, lambda: mesh.segment_distances(points, ends))
    inside = timed("inside tests", count, lambda: mesh.inside(points))

    for i in range(3):
        p = np.array2string(points[i], precision=2)
        unreal.log(f"  point {p}: nearest triangle {closest[1][i]} at {closest[0][i]:.4f}; "
                   f"ray hits triangle {rays[1][i]} at t={rays[0][i]:.4f}; "
                   f"segment gap {segments[0][i]:.4f}; inside={bool(inside[0][i])}")
    radius = np.linalg.norm(points, axis=1)
    clear = (radius < 90) | (radius > 110)
    agree = np.mean(inside[0][clear] == (radius < 90)[clear])
    unreal.log(f"meshquery inside test agrees with the radius for {agree * 100:.1f}% of clear-cut points")


main()
