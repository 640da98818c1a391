#!/usr/bin/python3
"""Benchmark of libmeshquery against Embree 3 and CGAL's AABB tree, in one run.

Generates the meshes and queries, builds our hierarchy with tarvix_meshquery (the builder users get),
writes everything to a temp folder, runs build/bench/bin/meshquery_bench on it with 1 and 2 threads and
prints one table: build times and memory, queries per second and their ratios, agreement of the answers,
and each speed target with PASS or MISS. See README.md beside this file for the columns.
"""

from __future__ import annotations

import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "Plugins" / "Tarvix" / "Content" / "Python"))

from tarvix_meshquery import MeshQuery  # noqa: E402  (needs the path above)

# Answers within this fraction of the scene diagonal count as agreeing. Embree works in single
# precision, so its ray parameters carry relative errors near 1e-7 of the scene size.
CLOSEST_TOLERANCE = 1e-7
RAY_TOLERANCE = 1e-5

# The speed targets: (name, kind of workload, peer, smallest acceptable ours/peer ratio).
TARGETS = [
    ("closest point >= 1.5x Embree rtcPointQuery", "closest", "embree", 1.5),
    ("closest point >= 3x CGAL", "closest", "cgal", 3.0),
    ("incoherent rays >= 0.5x Embree rtcIntersect1", "ray_random", "embree", 0.5),
    ("incoherent rays >= 3x CGAL", "ray_random", "cgal", 3.0),
    ("inside >= 2x CGAL", "inside", "cgal", 2.0),
]
# Our speed with the most threads over our speed with one, on every workload of full size.
SCALING_TARGET = 1.85
# Below this share of core time a timed run was slowed by other processes on the machine.
BUSY_ENOUGH = 0.9
# Our (single-threaded) build time over Embree's high-quality build with the most threads.
BUILD_TARGET = 1.5


# ---------------------------------------------------------------------------------------------------
# Memory of this process


def reset_peak_memory() -> None:
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")


def memory_mb() -> tuple[float, float]:
    """Resident set and its peak since the last reset, in MiB."""
    rss = hwm = 0.0
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = float(line.split()[1]) / 1024.0
            elif line.startswith("VmHWM:"):
                hwm = float(line.split()[1]) / 1024.0
    return rss, hwm


# ---------------------------------------------------------------------------------------------------
# Meshes, each about `target` triangles


def noisy_sphere(target: int, rng: np.random.Generator) -> tuple[np.ndarray, np.ndarray]:
    """A closed, consistently wound sphere of radius about 1 with bumps and per-vertex noise.

    The vertices are the integer lattice points on the surface of a cube, projected to the sphere, so
    the six faces share their border vertices exactly and the mesh is watertight.
    """
    k = max(2, round(math.sqrt(target / 12)))
    i, j = np.meshgrid(np.arange(k + 1), np.arange(k + 1), indexing="ij")
    u = (2 * i - k).ravel()
    v = (2 * j - k).ravel()
    cells = (i[:-1, :-1] * (k + 1) + j[:-1, :-1]).ravel()
    quads = np.stack([cells, cells + k + 1, cells + k + 2, cells + 1], axis=1)
    lattice, faces = [], []
    for axis in range(3):
        for sign in (-1, 1):
            pts = np.empty((len(u), 3), dtype=np.int64)
            pts[:, axis] = sign * k
            pts[:, (axis + 1) % 3] = u
            pts[:, (axis + 2) % 3] = v
            base = len(lattice) * len(u)
            lattice.append(pts)
            q = quads + base
            faces.append(np.concatenate([q[:, [0, 1, 2]], q[:, [0, 2, 3]]]))
    lattice = np.concatenate(lattice)
    faces = np.concatenate(faces)
    unique, inverse = np.unique(lattice, axis=0, return_inverse=True)
    faces = inverse.reshape(-1)[faces]

    direction = unique / np.linalg.norm(unique, axis=1, keepdims=True)
    radius = np.ones(len(direction))
    for _ in range(6):
        w = rng.normal(size=3) * rng.uniform(2.0, 9.0)
        radius += 0.02 * np.sin(direction @ w + rng.uniform(0, 2 * np.pi))
    radius += rng.uniform(-0.001, 0.001, size=len(direction))
    vertices = direction * radius[:, None]

    # Wind every triangle outwards (the sphere is star-shaped about the origin).
    tri = vertices[faces]
    normal = np.cross(tri[:, 1] - tri[:, 0], tri[:, 2] - tri[:, 0])
    inward = np.einsum("ij,ij->i", normal, tri.sum(axis=1)) < 0
    faces[inward] = faces[inward][:, [0, 2, 1]]
    return vertices, faces.astype(np.int32)


def terrain(target: int, rng: np.random.Generator) -> np.ndarray:
    """A 1 km square heightfield with hills and roughness, about `target` triangles."""
    m = max(2, round(math.sqrt(target / 2)))
    x, y = np.meshgrid(np.linspace(0, 1000, m + 1), np.linspace(0, 1000, m + 1), indexing="ij")
    z = np.zeros_like(x)
    for octave in range(6):
        scale = 2.0**octave
        for _ in range(3):
            angle = rng.uniform(0, 2 * np.pi)
            freq = scale * 2 * np.pi / 1000 * rng.uniform(0.8, 1.6)
            phase = rng.uniform(0, 2 * np.pi)
            z += 60.0 / scale * np.sin(freq * (np.cos(angle) * x + np.sin(angle) * y) + phase)
    z += rng.uniform(-0.5, 0.5, size=z.shape)
    vertices = np.stack([x.ravel(), y.ravel(), z.ravel()], axis=1)
    i, j = np.meshgrid(np.arange(m), np.arange(m), indexing="ij")
    a = (i * (m + 1) + j).ravel()
    faces = np.concatenate([np.stack([a, a + m + 1, a + m + 2], 1), np.stack([a, a + m + 2, a + 1], 1)])
    return vertices[faces]


def triangle_soup(target: int, rng: np.random.Generator) -> np.ndarray:
    """Random triangles of about 1 % of the box size scattered through the unit cube."""
    centres = rng.uniform(0.0, 1.0, size=(target, 1, 3))
    return centres + rng.uniform(-0.01, 0.01, size=(target, 3, 3))


# ---------------------------------------------------------------------------------------------------
# Queries


def unit_vectors(count: int, rng: np.random.Generator) -> np.ndarray:
    v = rng.normal(size=(count, 3))
    return v / np.linalg.norm(v, axis=1, keepdims=True)


def in_box(lo: np.ndarray, hi: np.ndarray, count: int, rng: np.random.Generator, margin: float = 0.1):
    pad = (hi - lo) * margin
    return rng.uniform(lo - pad, hi + pad, size=(count, 3))


def near_surface(triangles: np.ndarray, count: int, spread: float, rng: np.random.Generator) -> np.ndarray:
    """Points on random triangles, moved by a random offset of typical length `spread`."""
    t = triangles[rng.integers(0, len(triangles), size=count)]
    a, b = rng.uniform(size=(2, count, 1))
    flip = (a + b) > 1
    a, b = np.where(flip, 1 - a, a), np.where(flip, 1 - b, b)
    on = t[:, 0] + a * (t[:, 1] - t[:, 0]) + b * (t[:, 2] - t[:, 0])
    return on + unit_vectors(count, rng) * np.abs(rng.normal(0, spread, size=(count, 1)))


def pinhole_rays(eye, target, count: int, fov_degrees: float = 60.0):
    """Camera rays through the pixel centres of a square image, row by row, unit directions: the first
    `count` pixels of the smallest square image that has as many."""
    side = math.isqrt(count - 1) + 1 if count > 0 else 0
    eye, target = np.asarray(eye, float), np.asarray(target, float)
    forward = (target - eye) / np.linalg.norm(target - eye)
    right = np.cross(forward, [0.0, 0.0, 1.0])
    if np.linalg.norm(right) < 1e-9:
        right = np.cross(forward, [0.0, 1.0, 0.0])
    right /= np.linalg.norm(right)
    up = np.cross(right, forward)
    half = math.tan(math.radians(fov_degrees) / 2)
    s = (np.arange(side) + 0.5) / side * 2 - 1
    sx, sy = np.meshgrid(s * half, -s * half)
    d = forward + sx.ravel()[:count, None] * right + sy.ravel()[:count, None] * up
    d /= np.linalg.norm(d, axis=1, keepdims=True)
    return np.repeat(eye[None], len(d), axis=0), d


def workloads(name: str, triangles: np.ndarray, closed: bool, counts, rng: np.random.Generator):
    """The query batches for one mesh: (workload name, kind, mode, points, aux, max distances).

    `counts` gives the number of queries: `queries` for most workloads, and smaller numbers for the two
    kinds whose queries each visit a large part of the tree: `box_queries` for points anywhere in the box
    (a point deep inside the sphere is almost equally far from every triangle) and `long_segments` (a
    segment across the box that misses the mesh is pruned only by its own bounding box).
    """
    count = counts.queries
    lo = triangles.reshape(-1, 3).min(axis=0)
    hi = triangles.reshape(-1, 3).max(axis=0)
    diag = float(np.linalg.norm(hi - lo))
    centre = (lo + hi) / 2
    inf = np.full(count, np.inf)
    out = [
        ("closest_box", "closest", 0, in_box(lo, hi, counts.box_queries, rng), None, None),
        ("closest_near", "closest", 0, near_surface(triangles, count, 0.01 * diag, rng), None, None),
    ]
    if name == "terrain":
        eye = [lo[0] - 0.1 * (hi[0] - lo[0]), lo[1] - 0.1 * (hi[1] - lo[1]), hi[2] + 0.3 * (hi[0] - lo[0])]
    else:
        eye = centre + np.array([0.9, -1.7, 0.8]) * (hi - lo)
    origins, directions = pinhole_rays(eye, centre, count)
    out.append(("ray_camera", "ray", 1, origins, directions, np.full(len(origins), np.inf)))
    out.append(("ray_random", "ray", 1, in_box(lo, hi, count, rng, 0.0), unit_vectors(count, rng), inf))
    starts = near_surface(triangles, count, 0.01 * diag, rng)
    ends = starts + unit_vectors(count, rng) * 0.005 * diag
    out.append(("segment_short", "segment", 2, starts, ends, None))
    out.append(("segment_long", "segment", 2, in_box(lo, hi, counts.long_segments, rng, 0.0),
                in_box(lo, hi, counts.long_segments, rng, 0.0), None))
    if closed:
        out.append(("inside", "inside", 3, in_box(lo, hi, count, rng), None, None))
    return out, diag


# ---------------------------------------------------------------------------------------------------
# Running


def write(path: Path, array: np.ndarray, dtype) -> None:
    np.ascontiguousarray(array, dtype=dtype).tofile(path)


def prepare(args, work_dir: Path, rng: np.random.Generator):
    """Generates the meshes and queries, builds our hierarchies and writes the manifest."""
    manifest = {"output_dir": str(work_dir / "answers"), "threads": args.threads, "repeats": args.repeats,
                "meshes": [], "workloads": []}
    (work_dir / "answers").mkdir()
    info = {}
    for name in args.meshes:
        print(f"[bench] generating {name}", file=sys.stderr, flush=True)
        vertices = faces = None
        if name == "sphere":
            vertices, faces = noisy_sphere(args.triangles, rng)
            triangles = vertices[faces]
        elif name == "terrain":
            triangles = terrain(args.triangles, rng)
        else:
            triangles = triangle_soup(args.triangles, rng)
        triangles = np.ascontiguousarray(triangles, dtype=np.float64)

        print(f"[bench] building our hierarchy over {len(triangles)} triangles", file=sys.stderr, flush=True)
        reset_peak_memory()
        rss0, _ = memory_mb()
        start = time.perf_counter()
        mq = MeshQuery(triangles)
        seconds = time.perf_counter() - start
        rss1, hwm = memory_mb()
        arrays = [mq.triangles, mq.node_min, mq.node_max, mq.nodes, mq.triangle_ids]
        epsilon = float(mq.default_epsilon)
        info[name] = {"triangles": len(triangles), "nodes": len(np.asarray(mq.nodes).reshape(-1, 4)),
                      "ours_seconds": seconds, "ours_build_seconds": float(mq.build_seconds),
                      "ours_peak_mb": hwm - rss0, "ours_retained_mb": rss1 - rss0,
                      "ours_structure_mb": sum(np.asarray(a).nbytes for a in arrays) / 2**20}

        mesh_dir = work_dir / name
        mesh_dir.mkdir()
        write(mesh_dir / "triangles.f64", mq.triangles, np.float64)
        write(mesh_dir / "node_min.f64", mq.node_min, np.float64)
        write(mesh_dir / "node_max.f64", mq.node_max, np.float64)
        write(mesh_dir / "nodes.i32", mq.nodes, np.int32)
        write(mesh_dir / "triangle_ids.i32", mq.triangle_ids, np.int32)
        if faces is not None:
            write(mesh_dir / "vertices.f64", vertices, np.float64)
            write(mesh_dir / "faces.i32", faces, np.int32)
        manifest["meshes"].append({"name": name, "dir": str(mesh_dir), "closed": faces is not None})

        batches, diag = workloads(name, triangles, faces is not None, args, rng)
        info[name]["diag"] = diag
        for short, kind, mode, points, aux, max_distances in batches:
            qdir = mesh_dir / short
            qdir.mkdir()
            write(qdir / "points.f64", points, np.float64)
            if aux is not None:
                write(qdir / "aux.f64", aux, np.float64)
            if max_distances is not None:
                write(qdir / "max_distances.f64", max_distances, np.float64)
            manifest["workloads"].append({"name": f"{name}/{short}", "mesh": name, "kind": kind, "mode": mode,
                                          "count": len(points), "epsilon": epsilon, "dir": str(qdir)})
        del mq, triangles, arrays
    path = work_dir / "manifest.json"
    path.write_text(json.dumps(manifest, indent=1))
    return path, manifest, info


def load_answers(directory: Path, workload: str, engine: str):
    prefix = directory / f"{workload.replace('/', '.')}.{engine}"
    dist = prefix.with_name(prefix.name + ".dist.f64")
    if not dist.exists():
        return None
    indices = prefix.with_name(prefix.name + ".idx.i64")
    return np.fromfile(dist, dtype=np.float64), np.fromfile(indices, dtype=np.int64)


def mismatches(kind: str, ours, peer, diag: float):
    """How many answers of a peer disagree with ours beyond the tolerance of the query kind."""
    if peer is None:
        return None
    d0, d1 = ours[0], peer[0]
    if kind == "closest":
        return int(np.count_nonzero(~(np.abs(d0 - d1) <= CLOSEST_TOLERANCE * diag)))
    if kind == "ray":
        hit0, hit1 = np.isfinite(d0), np.isfinite(d1)
        both = hit0 & hit1
        far = np.zeros_like(both)
        far[both] = np.abs(d0[both] - d1[both]) > RAY_TOLERANCE * diag
        return int(np.count_nonzero((hit0 != hit1) | far))
    if kind == "inside":
        decided = d1 != 0.5
        return int(np.count_nonzero(decided & (d0 != d1)))
    if kind == "segment":
        return int(np.count_nonzero((d0 == 0.0) != (d1 == 0.0)))
    return None


# ---------------------------------------------------------------------------------------------------
# Table


class Table:
    """Columns of (header, width, format): text columns ("s") align left, others right.

    A value of None prints as "-" (no such figure); a string prints as it is.
    """

    def __init__(self, *columns: tuple[str, int, str]):
        self.columns = columns
        print("".join(self._cell(head, width, fmt == "s") for head, width, fmt in columns).rstrip())

    @staticmethod
    def _cell(text: str, width: int, left: bool) -> str:
        return f"{text:<{width}}" if left else f"{text:>{width}}"

    def row(self, *values) -> None:
        cells = []
        for (_, width, fmt), value in zip(self.columns, values):
            text = "-" if value is None else value if isinstance(value, str) else format(value, fmt)
            cells.append(self._cell(text, width, fmt == "s"))
        print("".join(cells).rstrip())


def megabytes(cost: dict) -> str:
    return f"{cost.get('peak_mb', 0):.0f} / {cost.get('retained_mb', 0):.0f}"


def verdict(ok: bool) -> str:
    return "PASS" if ok else "MISS"


def best_rates(results) -> dict:
    """By (workload, engine, threads): queries per second of the fastest run, the share of its threads'
    time that it actually ran on a core (CPU time over wall time x threads), and the return value."""
    rates = {}
    for run in results["runs"]:
        best = min(range(len(run["seconds"])), key=run["seconds"].__getitem__)
        wall = run["seconds"][best]
        busy = run["cpu_seconds"][best] / (wall * run["threads"]) if wall > 0 else 1.0
        rates[(run["workload"], run["engine"], run["threads"])] = (
            run["count"] / wall if wall > 0 else math.inf, busy, run["return_value"])
    return rates


def print_builds(manifest, info, results, one: int, many: int) -> list:
    print("Build of the acceleration structure: seconds, and memory as resident-set growth in MiB "
          "(peak / kept)")
    table = Table(("mesh", 9, "s"), ("triangles", 10, "d"), ("ours s", 8, ".2f"),
                  (f"Embree {one}t", 11, ".2f"), (f"Embree {many}t", 11, ".2f"), ("CGAL tree", 10, ".2f"),
                  ("CGAL side", 10, ".2f"),
                  (f"ours/E{one}t", 10, ".1f"), (f"ours/E{many}t", 10, ".1f"), ("ours MB", 12, ">s"),
                  ("Embree MB", 12, ">s"), ("CGAL MB", 12, ">s"), ("ours arrays", 12, ".0f"))
    ratios = []
    for mesh in manifest["meshes"]:
        name = mesh["name"]
        built, ours = results["meshes"][name], info[name]
        e1 = built.get(f"embree_{one}t", {}).get("seconds")
        e2 = built.get(f"embree_{many}t", {}).get("seconds")
        r1 = ours["ours_seconds"] / e1 if e1 else None
        ratios.append((name, ours["ours_seconds"] / e2 if e2 else None))
        ours_cost = {"peak_mb": ours["ours_peak_mb"], "retained_mb": ours["ours_retained_mb"]}
        table.row(name, ours["triangles"], ours["ours_seconds"], e1, e2, built["cgal_tree"]["seconds"],
                  built.get("cgal_inside", {}).get("seconds"), r1, ours["ours_seconds"] / e2 if e2 else None,
                  megabytes(ours_cost), megabytes(built.get(f"embree_{many}t", {})),
                  megabytes(built["cgal_tree"]), ours["ours_structure_mb"])
    return ratios


def print_queries(manifest, info, results, rates, answers_dir: Path, threads, one: int, many: int):
    print("Queries per second in thousands, ratios ours/peer, answers that disagree with ours, and the least")
    print("share of core time any engine's timed run got (busy; below about 90 % the row was disturbed by")
    print("other work on the machine)")
    table = Table(("workload", 23, "s"), ("queries", 8, "d"), ("thr", 4, "d"), ("ours", 9, ".1f"),
                  ("Embree", 9, ".1f"), ("CGAL", 9, ".1f"), ("ours/Emb", 9, ".2f"), ("ours/CGAL", 10, ".2f"),
                  (f"{many}t/{one}t", 7, ".2f"), ("diff Emb", 9, "d"), ("diff CGAL", 10, "d"),
                  ("diff thr", 9, "d"), ("busy", 6, ".0%"))
    ratios, scaling, busy_rows, warnings = {}, {}, {}, []
    for work in manifest["workloads"]:
        name, kind, count = work["name"], work["kind"], work["count"]
        diag = info[work["mesh"]]["diag"]
        ours_answers = load_answers(answers_dir, name, "ours")
        diff_e = mismatches(kind, ours_answers, load_answers(answers_dir, name, "embree"), diag)
        cgal_engine = "cgal_cross" if kind == "segment" else "cgal"
        diff_c = mismatches(kind, ours_answers, load_answers(answers_dir, name, cgal_engine), diag)
        for t in threads:
            ours, busy, returned = rates[(name, "ours", t)]
            expected = 1 if count < 32 else max(1, min(t, count))
            if returned != expected:
                warnings.append(f"{name}: mi_cpu_query returned {returned} with {t} threads, "
                                f"expected {expected}")
            emb = rates.get((name, "embree", t), (None,))[0]
            cg = rates.get((name, "cgal", t), (None,))[0]
            busy = min(rate[1] for key, rate in rates.items() if key[0] == name and key[2] == t)
            busy_rows[(name, t)] = busy
            ratios[(name, "embree", t)] = ours / emb if emb else None
            ratios[(name, "cgal", t)] = ours / cg if cg else None
            last = t == many
            if last and many != one:
                scaling[name] = ours / rates[(name, "ours", one)][0]
            table.row(name if t == one else "", count if t == one else "", t, ours / 1e3, emb and emb / 1e3,
                      cg and cg / 1e3, ratios[(name, "embree", t)], ratios[(name, "cgal", t)],
                      scaling.get(name) if last else "", diff_e if last else "", diff_c if last else "",
                      results["thread_identity"].get(name) if last else "", busy)
    for warning in warnings:
        print(f"warning: {warning}")
    return ratios, scaling, busy_rows


def judged(values, busy, goal: float, threads) -> tuple[str, str]:
    """Verdict on the ratios of the thread counts whose runs got their cores (all of them when none did),
    and a note naming the disturbed ones."""
    fair = [i for i, b in enumerate(busy) if b >= BUSY_ENOUGH] or list(range(len(values)))
    ok = all(values[i] >= goal for i in fair)
    noisy = [f"{threads[i]}t busy {busy[i]:.0%}" for i in range(len(values)) if busy[i] < BUSY_ENOUGH]
    note = ""
    if noisy:
        note = "disturbed: " + ", ".join(noisy)
        if len(fair) < len(values):
            note += "; judged on " + ", ".join(f"{threads[i]}t" for i in fair)
    return "  " + verdict(ok), note


def print_targets(manifest, ratios, scaling, busy_rows, rates, build_ratios, threads, full_count: int) -> None:
    print("Targets: the ratio at each thread count; PASS when each reaches the target. Runs that got less")
    print(f"than {BUSY_ENOUGH:.0%} of their core time are marked disturbed and judged only when no other")
    print("thread count is left.")
    table = Table(("target", 46, "s"), ("workload", 23, "s"), *[(f"{t}t", 7, ".2f") for t in threads],
                  ("  verdict", 9, "s"), ("", 0, "s"))
    blank = [""] * (len(threads) - 1)
    for title, selector, peer, goal in TARGETS:
        for work in manifest["workloads"]:
            name = work["name"]
            if selector not in (work["kind"], name.split("/", 1)[1]):
                continue
            values = [ratios.get((name, peer, t)) for t in threads]
            if None not in values:
                busy = [busy_rows[(name, t)] for t in threads]
                table.row(title, name, *values, *judged(values, busy, goal, threads))
    # Scaling: one verdict for each workload of full size (the box-point and long-segment workloads
    # are smaller), judged on our own runs at both thread counts.
    for work in manifest["workloads"]:
        name = work["name"]
        if name not in scaling or work["count"] < full_count:
            continue
        busy = min(rates[(name, "ours", t)][1] for t in (min(threads), max(threads)))
        verdict_text, note = judged([scaling[name]], [busy], SCALING_TARGET, [max(threads)])
        table.row(f"ours {max(threads)} threads >= {SCALING_TARGET}x {min(threads)} thread", name,
                  *blank, scaling[name], verdict_text, note)
    for name, ratio in build_ratios:
        table.row(f"ours build <= {BUILD_TARGET:g}x Embree HQ build, {max(threads)} threads", name,
                  *blank, ratio, "  " + verdict(ratio is not None and ratio <= BUILD_TARGET), "")


def print_report(args, manifest, info, results, answers_dir: Path, elapsed: float) -> None:
    threads = sorted(set(args.threads))
    one, many = threads[0], threads[-1]
    rates = best_rates(results)
    print()
    print(f"meshquery benchmark: {os.cpu_count()} CPUs, load average {args.load_at_start} at start, "
          f"{args.queries} queries a workload ({args.box_queries} points in the box, "
          f"{args.long_segments} long segments), "
          f"best of {args.repeats} runs")
    print()
    build_ratios = print_builds(manifest, info, results, one, many)
    print()
    ratios, scaling, busy_rows = print_queries(manifest, info, results, rates, answers_dir, threads, one,
                                               many)
    print()
    print_targets(manifest, ratios, scaling, busy_rows, rates, build_ratios, threads, args.queries)
    print()
    print(f"total run time {elapsed:.0f} s")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", type=Path, default=REPO / "build" / "bench",
                        help="build folder of the bench preset (default: build/bench)")
    parser.add_argument("--triangles", type=int, default=1_000_000, help="triangles per mesh")
    parser.add_argument("--queries", type=int, default=100_000, help="queries per workload")
    parser.add_argument("--box-queries", type=int, default=10_000,
                        help="queries of the closest-point workloads with points anywhere in the box")
    parser.add_argument("--long-segments", type=int, default=1_000,
                        help="queries of the long-segment workloads")
    parser.add_argument("--repeats", type=int, default=3, help="timed runs per engine; the best counts")
    parser.add_argument("--threads", type=int, nargs="+", default=[1, 2], help="thread counts to run")
    parser.add_argument("--meshes", nargs="+", default=["sphere", "terrain", "soup"],
                        choices=["sphere", "terrain", "soup"])
    parser.add_argument("--seed", type=int, default=20240611)
    parser.add_argument("--keep", action="store_true", help="keep the temp folder and print its path")
    args = parser.parse_args()

    program = args.build_dir / "bin" / "meshquery_bench"
    if not program.exists():
        print(f"run_bench: {program} not found; build it first: cmake --preset bench && "
              f"cmake --build --preset bench", file=sys.stderr)
        return 2
    # The libraries of that tree's staged plug-in, unless the environment names others.
    staged = args.build_dir / "Plugins" / "Tarvix" / "Binaries" / "Linux"
    for variable, name in (("TARVIX_MESHQUERY_LIBRARY", "libmeshquery.so"),
                           ("TARVIX_MESHQUERY_BUILD_LIBRARY", "libmeshquery_build.so")):
        if (staged / name).is_file():
            os.environ.setdefault(variable, str(staged / name))
    with open("/proc/loadavg") as f:
        args.load_at_start = f.read().split()[0]

    start = time.perf_counter()
    work_dir = Path(tempfile.mkdtemp(prefix="meshquery-bench-"))
    try:
        rng = np.random.default_rng(args.seed)
        manifest_path, manifest, info = prepare(args, work_dir, rng)
        results_path = work_dir / "results.json"
        done = subprocess.run([str(program), str(manifest_path), str(results_path)])
        if done.returncode != 0:
            print(f"run_bench: meshquery_bench failed with exit code {done.returncode}", file=sys.stderr)
            return 1
        results = json.loads(results_path.read_text())
        print_report(args, manifest, info, results, work_dir / "answers", time.perf_counter() - start)
        return 0
    finally:
        if args.keep:
            print(f"inputs and answers kept in {work_dir}", file=sys.stderr)
        else:
            shutil.rmtree(work_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
