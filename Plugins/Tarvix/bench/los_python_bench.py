"""A million sight lines from Python: BatchVerifyLineOfSight through
unreal.get_editor_subsystem(unreal.Mesh2PointsSubsystem), a million pairs in as NumPy arrays and a million answers
out as a NumPy view, beside the same call on pairs that need no trace (each camera at its own target: the crossing,
the parallel loop and the decision alone), so that the traces' share and the crossing's share of the total show.
NumPy copying the same bytes is the yardstick for the crossing.

Runs the editor on a copy of the example project's capture yard (its meshes, plus a grid of crates so that the
traces have work):

    /usr/bin/python3 Plugins/Tarvix/bench/los_python_bench.py [--pairs N] [--repeats R] [--crates K]

after the default build (build/default/bin/editor, or --editor PATH / $TARVIX_EDITOR).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
EXAMPLE = REPO / "examples" / "TarvixExample"

SCRIPT = r'''
import json, os, time, numpy as np, unreal
pairs, repeats, crates = (int(os.environ[k]) for k in ("BENCH_PAIRS", "BENCH_REPEATS", "BENCH_CRATES"))
unreal.get_editor_subsystem(unreal.LevelEditorSubsystem).load_level("/Game/Maps/Capture")
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
cube = unreal.load_asset("/Game/Meshes/SM_Cube")
side = max(1, int(round(crates ** 0.5)))
for i in range(crates):
    x, y = (i // side) * 1000.0 / side - 480, (i % side) * 1000.0 / side - 480
    crate = actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(x, y, 40), unreal.Rotator(yaw=i * 7.0))
    crate.get_editor_property("static_mesh_component").set_static_mesh(cube)
subsystem = unreal.get_editor_subsystem(unreal.Mesh2PointsSubsystem)
rng = np.random.default_rng(1)
low, high = np.array([-580.0, -580.0, 5.0]), np.array([580.0, 580.0, 290.0])
origins = rng.uniform(low, high, size=(pairs, 3))
targets = rng.uniform(low, high, size=(pairs, 3))

def timed(o, t):
    best = None
    for _ in range(repeats):
        start = time.perf_counter()
        answers = np.asarray(subsystem.batch_verify_line_of_sight(o, t, 1.5))
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    return best, answers

subsystem.batch_verify_line_of_sight(origins[:1000], targets[:1000], 1.5)   # the scene is built once, here
total, answers = timed(origins, targets)
no_trace, same = timed(origins, origins)
copy = min((lambda s: (np.copy(origins), np.copy(targets), np.copy(answers), time.perf_counter() - s)[-1])(time.perf_counter())
           for _ in range(repeats))
print("BENCH " + json.dumps({"pairs": pairs, "total_s": total, "no_trace_s": no_trace, "numpy_copy_s": copy,
                             "visible": int(answers.sum()), "same_visible": int(same.sum()),
                             "triangles": 192 + 12 * crates}))
'''


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=1_000_000)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--crates", type=int, default=400)
    parser.add_argument("--editor", default=os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor")))
    args = parser.parse_args(argv)
    with tempfile.TemporaryDirectory(prefix="tarvix-los-bench-") as tmp:
        project = Path(tmp) / "TarvixExample"
        shutil.copytree(EXAMPLE, project, ignore=shutil.ignore_patterns("Saved"))
        script = Path(tmp) / "bench.py"
        script.write_text(SCRIPT, encoding="utf-8")
        env = {**os.environ, "BENCH_PAIRS": str(args.pairs), "BENCH_REPEATS": str(args.repeats),
               "BENCH_CRATES": str(args.crates)}
        done = subprocess.run([args.editor, "--project", str(project), "--python", str(script)],
                              capture_output=True, text=True, env=env, timeout=1800)
        log = done.stdout + done.stderr
        found = re.search(r"BENCH (\{.*\})", log)
        if done.returncode != 0 or not found:
            sys.stderr.write(log[-4000:])
            return 1
    r = json.loads(found.group(1))
    traces = r["total_s"] - r["no_trace_s"]
    mb = r["pairs"] * (2 * 24 + 1) / 1e6
    print(f"{r['pairs']:,} pairs on {r['triangles']:,} triangles ({r['visible']:,} visible), {os.cpu_count()} CPUs, "
          f"best of {args.repeats}")
    print(f"  through Python, total          {r['total_s'] * 1e3:9.1f} ms  ({r['pairs'] / r['total_s'] / 1e6:.2f} M pairs/s)")
    print(f"  the same call, no trace needed {r['no_trace_s'] * 1e3:9.1f} ms  (crossing, parallel loop and decision)")
    print(f"  so the traces take             {traces * 1e3:9.1f} ms  ({traces / r['total_s']:.0%} of the total)")
    print(f"  NumPy copying the same {mb:.0f} MB {r['numpy_copy_s'] * 1e3:9.1f} ms  "
          f"(no-trace call / copy {r['no_trace_s'] / r['numpy_copy_s']:.2f}x)")
    print(f"  crossing / traces              {r['no_trace_s'] / traces:9.2f}x  (target: below 1)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
