#!/usr/bin/env python3
"""Runs rig_outline_bench.py in the editor on an empty project and prints its figures.

Usage: /usr/bin/python3 Plugins/Tarvix/Source/TarvixEditor/bench/run_rig_bench.py [--edits N] [--build-dir DIR]
It builds nothing: build the preset whose editor you want to measure first (see README.md).
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), *[os.pardir] * 5))
SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rig_outline_bench.py")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--edits", type=int, default=20000)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "default"))
    options = parser.parse_args()
    editor = os.path.join(options.build_dir, "bin", "editor")
    if not os.path.exists(editor):
        sys.exit("no editor at %s: build a preset first" % editor)
    with tempfile.TemporaryDirectory(prefix="tarvix-rig-bench-") as project:
        os.makedirs(os.path.join(project, "Content"))
        environment = dict(os.environ, TARVIX_RIG_BENCH_EDITS=str(options.edits))
        done = subprocess.run([editor, "--project", project, "--python", SCRIPT], capture_output=True, text=True,
                              timeout=1800, env=environment)
    lines = [line.split("LogPython: ", 1)[-1] for line in done.stdout.splitlines() if '"edits"' in line]
    if done.returncode != 0 or not lines:
        sys.exit("the benchmark failed (%d):\n%s%s" % (done.returncode, done.stdout[-3000:], done.stderr[-3000:]))
    figures = json.loads(lines[-1])
    print("Outline updates of a category-11 carrier with %d handles, %d edits from Python:" % (
        figures["handles"], figures["edits"]))
    print("  ours (set_editor_property):  %10.0f updates/s  (%.1f us each)" % (
        figures["ours_updates_per_second"], figures["ours_microseconds_per_update"]))
    print("  NumPy, one edit at a time:   %10.0f updates/s" % figures["numpy_loop_updates_per_second"])
    print("  NumPy, all edits at once:    %10.0f updates/s" % figures["numpy_vectorised_updates_per_second"])
    print("  ratio NumPy loop / ours:     %10.2f" % figures["ratio_numpy_loop_over_ours"])
    print(json.dumps(figures))


if __name__ == "__main__":
    main()
