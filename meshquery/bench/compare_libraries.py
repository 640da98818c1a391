#!/usr/bin/env python3
"""Times two builds of libmeshquery on the same queries, 1 and 2 threads, in one run.

No peers are needed: the sphere and the workloads of run_bench.py go straight to mi_cpu_query through
the Python package, alternating between the two libraries for every repeat, so that other work on the
machine disturbs both alike. Prints thousands of queries per second (best of the repeats), the 2-thread
over 1-thread scaling of each library, the second library over the first, and whether both gave the
same answers bit for bit.

    cp build/default/lib/libmeshquery.so /tmp/before.so   # built from the commit to compare against
    cmake --build build/default --target meshquery        # on the commit under test
    /usr/bin/python3 meshquery/bench/compare_libraries.py /tmp/before.so build/default/lib/libmeshquery.so
"""

from __future__ import annotations

import argparse
import os
import resource
import sys
import time
from pathlib import Path
from types import SimpleNamespace

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))

from run_bench import MeshQuery, noisy_sphere, workloads  # noqa: E402  (needs the path above)
from tarvix_meshquery import native  # noqa: E402


def cpu_seconds() -> float:
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def load_average() -> str:
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def timed_run(library, mesh: MeshQuery, mode: int, points, aux, limits, threads: int):
    """One call; returns (seconds, busy share of the threads' core time, distances, indices)."""
    distances = np.empty(len(points), dtype=np.float64)
    indices = np.empty(len(points), dtype=np.int64)
    cpu = cpu_seconds()
    start = time.perf_counter()
    used = library.query(mode, mesh, len(mesh.triangles), points, aux, limits, mesh.default_epsilon, threads,
                         distances, indices)
    seconds = time.perf_counter() - start
    busy = (cpu_seconds() - cpu) / (seconds * threads)
    if used != threads:
        raise RuntimeError(f"mi_cpu_query used {used} threads, not {threads}")
    return seconds, busy, distances, indices


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("first", type=Path, help="the library to compare against (e.g. the old build)")
    parser.add_argument("second", type=Path, help="the library under test")
    parser.add_argument("--triangles", type=int, default=1_000_000, help="triangles of the sphere")
    parser.add_argument("--queries", type=int, default=100_000, help="queries per workload")
    parser.add_argument("--box-queries", type=int, default=10_000)
    parser.add_argument("--long-segments", type=int, default=1_000)
    parser.add_argument("--repeats", type=int, default=5, help="timed runs per library and thread count")
    parser.add_argument("--workloads", nargs="+", help="run only these workloads (default: all)")
    parser.add_argument("--seed", type=int, default=20240611)
    args = parser.parse_args()

    libraries = [native.load_library(str(path.resolve())) for path in (args.first, args.second)]
    rng = np.random.default_rng(args.seed)
    vertices, faces = noisy_sphere(args.triangles, rng)
    triangles = vertices[faces]
    mesh = MeshQuery(triangles)
    counts = SimpleNamespace(queries=args.queries, box_queries=args.box_queries,
                             long_segments=args.long_segments)
    batches, _ = workloads("sphere", triangles, True, counts, rng)
    print(f"sphere: {len(triangles)} triangles, hierarchy built in {mesh.build_seconds:.1f} s; "
          f"{args.repeats} repeats; load average at start {load_average()}")
    print(f"first:  {args.first}\nsecond: {args.second}")
    print(f"{'workload':<14}{'queries':>8}  {'1st 1t':>8}{'1st 2t':>8}{'2nd 1t':>8}{'2nd 2t':>8}"
          f"  {'1st 2/1':>8}{'2nd 2/1':>8}  {'2nd/1st 1t':>11}{'2nd/1st 2t':>11}  {'min busy':>8}  same")

    for name, _, mode, points, aux, limits in batches:
        if args.workloads and name not in args.workloads:
            continue
        points = np.ascontiguousarray(points, dtype=np.float64)
        aux = None if aux is None else np.ascontiguousarray(aux, dtype=np.float64)
        if mode == 1 and limits is None:
            limits = np.full(len(points), np.inf)
        best = {}
        lowest_busy = 1.0
        answers = {}
        for _ in range(args.repeats):
            for which, library in enumerate(libraries):
                for threads in (1, 2):
                    seconds, busy, distances, indices = timed_run(library, mesh, mode, points, aux, limits,
                                                                  threads)
                    key = (which, threads)
                    best[key] = min(best.get(key, np.inf), seconds)
                    lowest_busy = min(lowest_busy, busy)
                    answers.setdefault(key, (distances.tobytes(), indices.tobytes()))
        same = all(answers[key] == answers[(0, 1)] for key in answers)
        rate = {key: len(points) / seconds / 1000 for key, seconds in best.items()}
        print(f"{name:<14}{len(points):>8}  "
              f"{rate[0, 1]:>8.0f}{rate[0, 2]:>8.0f}{rate[1, 1]:>8.0f}{rate[1, 2]:>8.0f}"
              f"  {rate[0, 2] / rate[0, 1]:>8.2f}{rate[1, 2] / rate[1, 1]:>8.2f}"
              f"  {rate[1, 1] / rate[0, 1]:>11.3f}{rate[1, 2] / rate[0, 2]:>11.3f}  {lowest_busy:>8.2f}  "
              f"{'yes' if same else 'NO'}")
    print(f"load average at end {load_average()}; "
          "rates in thousands of queries per second, best of the repeats")
    return 0


if __name__ == "__main__":
    sys.exit(main())
