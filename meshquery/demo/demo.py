#!/usr/bin/python3
"""meshquery demo: a closed noisy sphere, its hierarchy, and every query mode with its throughput.

    /usr/bin/python3 meshquery/demo/demo.py [--triangles N] [--queries M] [--threads 1,2,...]

Builds the mesh (about 200,000 triangles unless told otherwise), builds the bounding volume hierarchy
with tarvix_meshquery, then runs closest points, ray hits, segment distances and inside tests on random
queries, printing a few answers per mode and the queries per second for each thread count.
The libraries come from the staged plug-in of the build tree in TARVIX_BUILD_DIR (default build/default).
"""

from __future__ import annotations

import argparse
import os
import sys
import time
from pathlib import Path

import numpy as np

try:  # Inside the editor the plug-in's Python folder is already on the path and __file__ may be unset.
    _REPO = Path(__file__).resolve().parents[2]
    # The build tree's staged plug-in finds that tree's libraries; the source folder is the fallback.
    _STAGED = Path(os.environ.get("TARVIX_BUILD_DIR") or _REPO / "build" / "default") / "Plugins" / "Tarvix"
    _PLUGIN = _STAGED if (_STAGED / "Content" / "Python").is_dir() else _REPO / "Plugins" / "Tarvix"
    sys.path.insert(0, str(_PLUGIN / "Content" / "Python"))
except NameError:
    pass

from tarvix_meshquery import MeshQuery  # noqa: E402  (needs the path above)

RADIUS = 100.0  # centimetres, like the editor's world units
NOISE = 0.04  # relative height of the surface bumps


def noisy_sphere(triangle_count: int) -> np.ndarray:
    """A closed sphere of about ``triangle_count`` triangles with a bumpy surface, as an (N, 3, 3) array.

    The six faces of a cube are cut into n x n squares of two triangles each and pushed onto the
    sphere. Vertices on the cube's edges are computed from the same numbers by every face they belong
    to, and the bumps depend on the position alone, so the surface has no cracks.
    """
    n = max(1, round((triangle_count / 12) ** 0.5))
    steps = np.linspace(-1.0, 1.0, n + 1)
    u, v = np.meshgrid(steps, steps, indexing="ij")
    one = np.ones_like(u)
    faces = []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            grid = np.empty((n + 1, n + 1, 3))
            grid[..., axis] = sign * one
            grid[..., (axis + 1) % 3] = u
            grid[..., (axis + 2) % 3] = v
            a, b = grid[:-1, :-1], grid[1:, :-1]
            c, d = grid[1:, 1:], grid[:-1, 1:]
            first = np.stack([a, b, c], axis=2).reshape(-1, 3, 3)
            second = np.stack([a, c, d], axis=2).reshape(-1, 3, 3)
            if sign < 0:  # keep every face wound outwards
                first, second = first[:, ::-1], second[:, ::-1]
            faces += [first, second]
    cube = np.concatenate(faces)
    direction = cube / np.linalg.norm(cube, axis=2, keepdims=True)
    x, y, z = direction[..., 0], direction[..., 1], direction[..., 2]
    bumps = np.sin(7 * x + 1.3) * np.sin(9 * y + 0.7) * np.sin(5 * z + 2.1) + 0.5 * np.sin(23 * x * y + 17 * z)
    return direction * (RADIUS * (1.0 + NOISE * bumps))[..., None]


def random_directions(rng: np.random.Generator, count: int) -> np.ndarray:
    d = rng.normal(size=(count, 3))
    return d / np.linalg.norm(d, axis=1, keepdims=True)


def thread_counts(text: str) -> list:
    try:
        counts = [int(part) for part in text.split(",")]
    except ValueError:
        counts = []
    if not counts or min(counts) < 1:
        raise argparse.ArgumentTypeError(f"expected positive whole numbers separated by commas, not {text!r}")
    return counts


def main(argv=None) -> None:
    """Run the demo; ``argv`` defaults to the command line (none when the host has no sys.argv)."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--triangles", type=int, default=200_000, help="about how many triangles (default 200000)")
    parser.add_argument("--queries", type=int, default=100_000, help="queries per mode (default 100000)")
    parser.add_argument("--threads", type=thread_counts, default=None,
                        help="comma-separated thread counts to time (default: 1 and the number of CPUs)")
    parser.add_argument("--seed", type=int, default=7)
    if argv is None:
        argv = sys.argv[1:] if getattr(sys, "argv", None) else []
    args = parser.parse_args(argv)
    if args.triangles < 1 or args.queries < 1:
        parser.error("--triangles and --queries must be 1 or more")
    cpus = os.cpu_count() or 1
    threads = sorted({1, cpus}) if args.threads is None else args.threads

    rng = np.random.default_rng(args.seed)
    triangles = noisy_sphere(args.triangles)
    mq = MeshQuery(triangles)
    print(f"Mesh: closed noisy sphere, radius {RADIUS:g}, {len(triangles)} triangles")
    print(f"Hierarchy: {len(mq.nodes)} nodes, built in {mq.build_seconds:.2f} s")
    print(f"Library: {mq.library.path}")
    print()

    # Point-cloud work asks about points near the surface: scanned points, short sight lines, rays cast
    # from anywhere around the object.
    m = args.queries
    span = 1.3 * RADIUS
    near = random_directions(rng, m) * rng.uniform(0.98 * RADIUS, 1.02 * RADIUS, size=(m, 1))
    ends = near + random_directions(rng, m) * rng.uniform(0.0, 0.05 * RADIUS, size=(m, 1))
    origins = rng.uniform(-span, span, size=(m, 3))
    directions = random_directions(rng, m)
    anywhere = rng.uniform(-span, span, size=(m, 3))
    # A few hand-picked queries whose answers are easy to judge: the centre, a point far above the
    # sphere, a point inside it near the surface.
    fixed = np.array([[0.0, 0.0, 0.0], [0.0, 0.0, 3 * RADIUS], [0.5 * RADIUS, 0.2 * RADIUS, -0.1 * RADIUS]])
    ray_directions = np.array([[1.0, 0.0, 0.0], [0.0, 0.0, -1.0], [0.0, 0.0, 1.0]])
    segment_ends = fixed + [[RADIUS, 0.0, 0.0], [0.0, 0.0, -RADIUS], [1.0, 1.0, 1.0]]

    modes = [
        ("closest point", lambda q, t: mq.closest_points(near[:q], max_threads=t),
         mq.closest_points(fixed), [f"point {_xyz(p)}" for p in fixed], "distance"),
        ("ray hit", lambda q, t: mq.ray_hits(origins[:q], directions[:q], max_threads=t),
         mq.ray_hits(fixed, ray_directions),
         [f"ray from {_xyz(p)} along {_xyz(d)}" for p, d in zip(fixed, ray_directions)], "hit at"),
        ("segment distance", lambda q, t: mq.segment_distances(near[:q], ends[:q], max_threads=t),
         mq.segment_distances(fixed, segment_ends),
         [f"segment {_xyz(a)} to {_xyz(b)}" for a, b in zip(fixed, segment_ends)], "distance"),
        ("inside", lambda q, t: mq.inside(anywhere[:q], max_threads=t),
         mq.inside(fixed), [f"point {_xyz(p)}" for p in fixed], "inside"),
    ]
    throughput = {}
    for name, run, (values, indices), queries, value_name in modes:
        print(f"{name}:")
        for query, value, index in zip(queries, values, indices):
            shown = bool(value) if value_name == "inside" else f"{value:.6f}"
            print(f"  {query}: {value_name} {shown}, triangle {index}")
        run(min(m, 1000), threads[-1])  # warm up the caches
        for count in threads:
            start = time.perf_counter()
            run(m, count)
            throughput[name, count] = m / (time.perf_counter() - start)
    print()

    print(f"Queries per second ({m} queries per mode and thread count; closest points and segments near the "
          "surface, rays and inside tests from anywhere in the box around the sphere):")
    print(f"{'':<20}" + "".join(f"{f'{count} thread' + ('s' if count > 1 else ''):>14}" for count in threads))
    for name, *_ in modes:
        print(f"{name:<20}" + "".join(f"{throughput[name, count]:>14,.0f}" for count in threads))


def _xyz(v) -> str:
    return "(" + ", ".join(f"{c:g}" for c in v) + ")"

if __name__ == "__main__":
    main()
