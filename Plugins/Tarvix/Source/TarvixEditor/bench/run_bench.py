#!/usr/bin/env python3
"""Benchmark of the evaluated mesh snapshot beside a plain snprintf writer of the same bytes.

Runs, one process per case and repeat (so that peak memory figures do not mix between cases):
  - a static grid of about a million triangles (unwelded snapshot: three vertices a triangle);
  - a skinned tube of about 200,000 vertices on four bones, posed away from its reference pose (indexed snapshot).
Each process builds the mesh, then writes it through UTarvixBridge::ExportEvaluatedMeshComponent and through the
plain writer from the same adapter output, and checks the two files are byte-identical; the order of the two
alternates between repeats. It builds nothing: build the `world-bench` preset first (see README.md).

Usage: /usr/bin/python3 Plugins/Tarvix/Source/TarvixEditor/bench/run_bench.py [--grid N] [--rings N] [--segments N]
       [--repeats N] [--build-dir DIR] [--keep]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), *[os.pardir] * 5))
SPEED_TARGET = 2.0   # ours at least this many times the plain writer's speed
MIB = 1024.0 * 1024.0
MB = 1e6


class BenchError(RuntimeError):
    pass


def run_json(command, timeout):
    """Runs one case process and returns the JSON line it printed."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
    lines = [line for line in result.stdout.splitlines() if line.startswith("{")]
    answer = json.loads(lines[-1]) if lines else {}
    if result.returncode != 0 or not answer or "error" in answer:
        raise BenchError("{} failed ({}): {}{}".format(
            " ".join(command), result.returncode, answer.get("error", ""), result.stderr[-2000:]))
    return answer


def best_side(runs, side):
    """The fastest run of one side; the highest peak growth over the resident set before it."""
    sides = [run[side] for run in runs]
    best = dict(min(sides, key=lambda one: one["seconds"]))
    best["growth_mib"] = max(one["peak_mib"] - one["base_mib"] for one in sides)
    best["peak_mib"] = max(one["peak_mib"] for one in sides)
    best["maxrss_mib"] = max(one["maxrss_mib"] for one in sides)
    best["busy"] = best["cpu_seconds"] / best["seconds"] if best["seconds"] > 0 else 0.0
    return best


def run_case(binary, case, options, repeats, folder, timeout):
    runs = []
    for repeat in range(repeats):
        order = ["--baseline-first"] if repeat % 2 else []
        runs.append(run_json([binary, case, folder] + options + order, timeout))
    runs.append(run_json([binary, case, folder, "--phases"] + options, timeout))   # where the time goes
    return runs


def print_table(rows):
    header = ["case", "file MB", "ours s", "plain s", "ours MB/s", "plain MB/s", "speed x", "busy",
              "ours peak +MiB", "plain peak +MiB", "mesh MiB", "build MiB", "memory bound MiB"]
    cells = [header] + rows
    widths = [max(len(str(row[n])) for row in cells) for n in range(len(header))]

    def line(row):
        return " | ".join(str(cell).ljust(widths[n]) if n == 0 else str(cell).rjust(widths[n])
                          for n, cell in enumerate(row))

    print(line(header))
    print("-+-".join("-" * width for width in widths))
    for row in rows:
        print(line(row))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "world-bench"),
                        help="build folder with bin/snapshot_bench (default build/world-bench)")
    parser.add_argument("--grid", type=int, default=708,
                        help="quads a side of the static grid (default 708: 1,002,528 triangles)")
    parser.add_argument("--rings", type=int, default=500, help="rings of the skinned tube (default 500)")
    parser.add_argument("--segments", type=int, default=400,
                        help="vertices a ring of the skinned tube (default 400: 200,000 vertices)")
    parser.add_argument("--repeats", type=int, default=5, help="processes per case; the fastest counts (default 5)")
    parser.add_argument("--timeout", type=float, default=600.0, help="seconds allowed to each process")
    parser.add_argument("--keep", action="store_true", help="keep the output folder (the files are removed)")
    args = parser.parse_args()

    binary = os.path.join(args.build_dir, "bin", "snapshot_bench")
    if not os.path.exists(binary):
        print("benchmark failed: {} is missing; build the world-bench preset first".format(binary), file=sys.stderr)
        return 1
    folder = tempfile.mkdtemp(prefix="snapshot_bench_")
    load_before = os.getloadavg()
    started = time.perf_counter()
    try:
        cases = [
            ("static", "static grid, {:,} triangles, unwelded".format(2 * args.grid * args.grid),
             ["--grid", str(args.grid)]),
            ("skinned", "skinned tube, {:,} vertices, posed".format(args.rings * args.segments),
             ["--rings", str(args.rings), "--segments", str(args.segments)]),
        ]
        rows, notes, checks = [], [], []
        for case, title, options in cases:
            runs = run_case(binary, case, options, args.repeats, folder, args.timeout)
            first = runs[0]
            if not all(run["identical"] for run in runs):
                checks.append("{}: the two files differ".format(case))
            ours, plain = best_side(runs[:-1], "ours"), best_side(runs[:-1], "baseline")
            size = first["file_bytes"]
            mesh_mib = first["geometry_bytes"] / MIB
            bound = size / MIB + 2.0 * mesh_mib
            speed = plain["seconds"] / ours["seconds"]
            rows.append([
                title, "{:.1f}".format(size / MB), "{:.3f}".format(ours["seconds"]), "{:.3f}".format(plain["seconds"]),
                "{:.0f}".format(size / MB / ours["seconds"]), "{:.0f}".format(size / MB / plain["seconds"]),
                "{:.2f}".format(speed), "{:.0f} %".format(100 * min(ours["busy"], plain["busy"])),
                "{:.0f}".format(ours["growth_mib"]), "{:.0f}".format(plain["growth_mib"]), "{:.0f}".format(mesh_mib),
                "{:.0f}".format(first["build_rss_mib"]), "{:.0f}".format(bound)])
            phases = runs[-1]["phases"]
            notes.append("{}: {:,} vertices, {:,} triangles, {:,} bytes; our call: adapter {:.3f} s, text {:.3f} s, "
                         "save {:.3f} s (the plain text {:.3f} s); process peak (ru_maxrss) ours {:.0f} MiB, plain "
                         "{:.0f} MiB".format(case, first["vertices"], first["triangles"], size, phases["adapter"],
                                             phases["serialise"], phases["write"], phases["baseline_serialise"],
                                             ours["maxrss_mib"], plain["maxrss_mib"]))
            notes.append("{} targets: speed {:.2f}x the plain writer (at least {}x) {}; peak growth {:.0f} MiB under "
                         "file + twice the mesh {:.0f} MiB {}".format(
                             case, speed, SPEED_TARGET, "PASS" if speed >= SPEED_TARGET else "MISS",
                             ours["growth_mib"], bound, "PASS" if ours["growth_mib"] < bound else "MISS"))
        print_table(rows)
        print()
        for note in notes:
            print(note)
        print("checks: {}".format("; ".join(checks) if checks else "all passed (the two files byte-identical in "
                                  "every run)"))
        print("machine: {} CPUs, load average {:.2f} {:.2f} {:.2f} at the start, {:.2f} {:.2f} {:.2f} at the end; "
              "run {:.0f} s".format(os.cpu_count(), *load_before, *os.getloadavg(), time.perf_counter() - started))
        return 1 if checks else 0
    except (BenchError, subprocess.TimeoutExpired) as error:
        print("benchmark failed: {}".format(error), file=sys.stderr)
        return 1
    finally:
        if args.keep:
            print("kept: " + folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
