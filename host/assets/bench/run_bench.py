#!/usr/bin/env python3
"""Benchmark of the editor world's loading and editing beside public peers doing the same work.

Runs, one case per process so that peak memory figures do not mix:
  - a level of 10,000 actors: FLevelFiles::LoadLevel and SaveLevel beside nlohmann's parse and dump of the same file;
  - World Partition levels of 1,000, 10,000 and 100,000 actor descriptors: FLevelFiles::LoadLevel beside nlohmann's
    parse of the same file;
  - a glTF mesh of about a million triangles: FAssetFiles::ImportStaticMesh, and FAssetFiles::LoadAsset of the
    asset it wrote, beside Assimp's Importer::ReadFile of the same file (with our importer's post-processing, and
    with none);
  - property edits: set_editor_property from the editor's Python inside unreal.ScopedEditorTransaction beside plain
    Python attribute writes, and FPropertyEdit::SetValue from C++ beside the native setter.
It builds nothing: build the `world-bench` preset first (see README.md). Prints one table.

Usage: /usr/bin/python3 host/assets/bench/run_bench.py [--actors N] [--descriptors N,N,...] [--grid N] [--edits N]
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

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
SMALL_MESH = os.path.join(ROOT, "examples", "TarvixExample", "Content", "Meshes", "Cube.gltf")
LEVEL_FILE = os.path.join("Content", "Maps", "BenchLevel.level.json")
IMPORT_TARGET = 1.5   # our import at most this many times Assimp's reader with the same post-processing
LEVEL_GOAL = 1.5      # the goal for a level load: at most this many times nlohmann's parse of the file
CONFINEMENT_TARGET = 1.05  # Assimp through our confined IO system at most this many times its default one
SMALL_MESH_PATH = "/Game/Meshes/BenchCube.BenchCube"   # the cube make-level imports

FLOAT = 5126
UNSIGNED_INT = 5125
ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963


# --- inputs --------------------------------------------------------------------------------------------------------

def write_dense_mesh(folder, name, quads):
    """Writes <name>.gltf + <name>.bin: a 10 m wavy grid of quads x quads cells (2 triangles each) in glTF's frame
    (+Y up), with exact normals and one UV channel. Returns the .gltf path and the triangle count."""
    size = 10.0
    steps = np.linspace(0.0, 1.0, quads + 1)
    u, v = np.meshgrid(steps, steps, indexing="ij")           # u along X, v along Z
    x = (u - 0.5) * size
    z = (v - 0.5) * size
    k = 2.0 * np.pi * 3.0 / size
    amplitude = 0.2
    y = amplitude * np.sin(k * x) * np.cos(k * z)
    dy_dx = amplitude * k * np.cos(k * x) * np.cos(k * z)
    dy_dz = -amplitude * k * np.sin(k * x) * np.sin(k * z)
    normals = np.stack([-dy_dx, np.ones_like(y), -dy_dz], axis=-1)
    normals /= np.linalg.norm(normals, axis=-1, keepdims=True)
    positions = np.stack([x, y, z], axis=-1).reshape(-1, 3).astype(np.float32)
    normals = normals.reshape(-1, 3).astype(np.float32)
    uvs = np.stack([u, v], axis=-1).reshape(-1, 2).astype(np.float32)

    row = quads + 1
    i, j = np.meshgrid(np.arange(quads), np.arange(quads), indexing="ij")
    a = (i * row + j).ravel()          # (i, j)
    b = a + row                        # (i + 1, j)
    c = a + 1                          # (i, j + 1)
    d = b + 1                          # (i + 1, j + 1)
    # Counter-clockwise seen from +Y, the side the normals face.
    indices = np.stack([np.stack([a, c, b], axis=-1), np.stack([b, c, d], axis=-1)], axis=1)
    indices = indices.reshape(-1).astype(np.uint32)

    blobs = [positions.tobytes(), normals.tobytes(), uvs.tobytes(), indices.tobytes()]
    offsets = np.cumsum([0] + [len(blob) for blob in blobs])
    views = [
        {"buffer": 0, "byteOffset": int(offsets[n]), "byteLength": len(blobs[n]),
         "target": ELEMENT_ARRAY_BUFFER if n == 3 else ARRAY_BUFFER}
        for n in range(4)
    ]
    count = len(positions)
    accessors = [
        {"bufferView": 0, "componentType": FLOAT, "count": count, "type": "VEC3",
         "min": positions.min(axis=0).tolist(), "max": positions.max(axis=0).tolist()},
        {"bufferView": 1, "componentType": FLOAT, "count": count, "type": "VEC3"},
        {"bufferView": 2, "componentType": FLOAT, "count": count, "type": "VEC2"},
        {"bufferView": 3, "componentType": UNSIGNED_INT, "count": int(indices.size), "type": "SCALAR"},
    ]
    document = {
        "asset": {"version": "2.0", "generator": "Tarvix world benchmark"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0, "name": name}],
        "meshes": [{"name": name, "primitives": [
            {"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "mode": 4}]}],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"uri": name + ".bin", "byteLength": int(offsets[-1])}],
    }
    with open(os.path.join(folder, name + ".bin"), "wb") as stream:
        for blob in blobs:
            stream.write(blob)
    path = os.path.join(folder, name + ".gltf")
    with open(path, "w") as stream:
        json.dump(document, stream)
    return path, indices.size // 3


def write_partition_level(project, name, descriptors):
    """Writes Content/Maps/<name>.level.json, a World Partition level: no actors of its own and one container of
    `descriptors` unloaded descriptors on a grid, each a StaticMeshActor showing the bench cube with a location,
    a label, a folder, a guid and a box. Indented as our writer indents. Returns the package name and the file."""
    entries = []
    for index in range(descriptors):
        x, y = 1000.0 * (index % 300), 1000.0 * (index // 300)
        entries.append({
            "guid": "{:032X}".format(0x5A17 << 64 | index),
            "actor": {
                "name": "Tree_{}".format(index),
                "class": "StaticMeshActor",
                "properties": {"ActorLabel": "Tree {}".format(index),
                               "FolderPath": "Forest/Row{}".format(index // 1000)},
                "components": [{"name": "StaticMeshComponent0", "class": "StaticMeshComponent", "properties": {
                    "StaticMesh": SMALL_MESH_PATH,
                    "RelativeLocation": {"X": x, "Y": y, "Z": 0.0},
                    "RelativeRotation": {"Pitch": 0.0, "Yaw": 3.6 * (index % 100), "Roll": 0.0}}}]},
            "bounds": {"min": {"X": x - 50.0, "Y": y - 50.0, "Z": 0.0},
                       "max": {"X": x + 50.0, "Y": y + 50.0, "Z": 100.0}},
            "loaded": False,
        })
    document = {"format": "tarvix.level", "version": 1, "actors": [],
                "world_partition": {"containers": [{"name": "MainGrid", "actors": entries}]}}
    path = os.path.join(project, "Content", "Maps", name + ".level.json")
    with open(path, "w") as stream:
        json.dump(document, stream, indent=2)
        stream.write("\n")
    return "/Game/Maps/" + name, path


def write_chain_level(project, name, depth):
    """Writes Content/Maps/<name>.level.json: `depth` actors, each one's root attached to the previous actor's
    root one metre further along X, so the last stands at X = depth metres. Returns the package name and the
    file."""
    actors = []
    for index in range(depth):
        actors.append({
            "name": "Link_{}".format(index),
            "class": "Actor",
            "root": "Root",
            "components": [{"name": "Root", "class": "SceneComponent",
                            "parent": "Link_{}.Root".format(index - 1) if index else None,
                            "properties": {"RelativeLocation": {"X": 100.0, "Y": 0.0, "Z": 0.0}}}],
        })
    document = {"format": "tarvix.level", "version": 1, "actors": actors}
    path = os.path.join(project, "Content", "Maps", name + ".level.json")
    with open(path, "w") as stream:
        json.dump(document, stream, indent=2)
        stream.write("\n")
    return "/Game/Maps/" + name, path


EDIT_SCRIPT = r'''
import json, os, time
import unreal, _unreal_core

def status_mib(key):
    with open("/proc/self/status") as stream:
        for line in stream:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024.0
    return -1.0

def reset_peak():
    try:
        with open("/proc/self/clear_refs", "w") as stream:
            stream.write("5")
        return True
    except OSError:
        return False

edits = int(os.environ["WORLD_BENCH_EDITS"])
repeats = int(os.environ["WORLD_BENCH_REPEATS"])
actor = unreal.StaticMeshActor()
component = actor.get_editor_property("static_mesh_component")
values = [unreal.Vector(i, 2.0 * i, 0.5 * i) for i in range(edits)]
best = None
undo_ok = True
for repeat in range(repeats):
    before = component.get_editor_property("relative_location")
    peak_reset = reset_peak()
    base = status_mib("VmRSS")
    cpu_start = time.process_time()
    start = time.perf_counter()
    with unreal.ScopedEditorTransaction("Bench edits"):
        for value in values:
            component.set_editor_property("relative_location", value)
    seconds = time.perf_counter() - start
    cpu_seconds = time.process_time() - cpu_start
    peak = status_mib("VmHWM")
    undo_ok = undo_ok and component.get_editor_property("relative_location") == values[-1] \
        and _unreal_core.undo() and component.get_editor_property("relative_location") == before
    if best is None or seconds < best["seconds"]:
        best = {"seconds": seconds, "cpu_seconds": cpu_seconds, "base_mib": base, "peak_mib": peak,
                "peak_reset": peak_reset}
best.update({"case": "edit-python", "edits": edits, "undo_ok": bool(undo_ok)})
with open(os.environ["WORLD_BENCH_OUT"], "w") as stream:
    json.dump(best, stream)
'''

PLAIN_SCRIPT = r'''
import json, sys, time

def status_mib(key):
    with open("/proc/self/status") as stream:
        for line in stream:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024.0
    return -1.0

def reset_peak():
    try:
        with open("/proc/self/clear_refs", "w") as stream:
            stream.write("5")
        return True
    except OSError:
        return False

class Vector:
    __slots__ = ("x", "y", "z")
    def __init__(self, x, y, z):
        self.x, self.y, self.z = x, y, z

class Component:
    def __init__(self):
        self.relative_location = Vector(0.0, 0.0, 0.0)

edits, repeats = int(sys.argv[1]), int(sys.argv[2])
component = Component()
values = [Vector(i, 2.0 * i, 0.5 * i) for i in range(edits)]
best = None
for repeat in range(repeats):
    peak_reset = reset_peak()
    base = status_mib("VmRSS")
    cpu_start = time.process_time()
    start = time.perf_counter()
    for value in values:
        component.relative_location = value
    seconds = time.perf_counter() - start
    cpu_seconds = time.process_time() - cpu_start
    peak = status_mib("VmHWM")
    if best is None or seconds < best["seconds"]:
        best = {"seconds": seconds, "cpu_seconds": cpu_seconds, "base_mib": base, "peak_mib": peak,
                "peak_reset": peak_reset}
best.update({"case": "edit-plain-python", "edits": edits, "ok": component.relative_location is values[-1]})
print(json.dumps(best))
'''


# --- running the cases ---------------------------------------------------------------------------------------------

class BenchError(RuntimeError):
    pass


def run_json(command, timeout, env=None):
    """Runs one case process and returns the JSON line it printed."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, env=env)
    lines = [line for line in result.stdout.splitlines() if line.startswith("{")]
    answer = json.loads(lines[-1]) if lines else {}
    if result.returncode != 0 or not answer or "error" in answer:
        raise BenchError("{} failed ({}): {}{}".format(
            " ".join(command), result.returncode, answer.get("error", ""), result.stderr[-2000:]))
    return answer


def best_of(runs):
    """The fastest run's time and share of core time, the highest peak and the lowest base of repeated runs of
    one case."""
    best = dict(min(runs, key=lambda run: run["seconds"]))
    best["peak_mib"] = max(run["peak_mib"] for run in runs)
    best["base_mib"] = min(run["base_mib"] for run in runs)
    best["runs"] = len(runs)
    return best


def repeat_case(command, repeats, timeout):
    return best_of([run_json(command, timeout) for _ in range(repeats)])


def run_edit_script(editor, project, edits, repeats, folder, timeout):
    script = os.path.join(folder, "edit_bench.py")
    out = os.path.join(folder, "edit_bench.json")
    with open(script, "w") as stream:
        stream.write(EDIT_SCRIPT)
    env = dict(os.environ, WORLD_BENCH_EDITS=str(edits), WORLD_BENCH_REPEATS=str(repeats), WORLD_BENCH_OUT=out)
    result = subprocess.run([editor, "--project", project, "--python", script], capture_output=True, text=True,
                            timeout=timeout, env=env, stdin=subprocess.DEVNULL)
    if result.returncode != 0 or not os.path.exists(out):
        raise BenchError("the editor's edit script failed ({}):\n{}".format(
            result.returncode, (result.stdout + result.stderr)[-3000:]))
    with open(out) as stream:
        return json.load(stream)


def run_plain_script(edits, repeats, folder, timeout):
    script = os.path.join(folder, "plain_bench.py")
    with open(script, "w") as stream:
        stream.write(PLAIN_SCRIPT)
    return run_json([sys.executable, script, str(edits), str(repeats)], timeout)


# --- the table -----------------------------------------------------------------------------------------------------

def seconds_text(seconds):
    return "{:.3f} s".format(seconds) if seconds >= 0.1 else "{:.1f} ms".format(seconds * 1e3)


def per_edit_text(seconds, edits):
    return "{:.3f} us".format(seconds / edits * 1e6)


def memory_text(run):
    return "{:.1f} (+{:.1f})".format(run["peak_mib"], max(0.0, run["peak_mib"] - run["base_mib"]))


def print_table(rows):
    header = ["case", "ours", "peer", "ours time", "peer time", "ratio", "busy", "ours peak MiB", "peer peak MiB"]
    cells = [header] + rows
    widths = [max(len(str(row[n])) for row in cells) for n in range(len(header))]
    right = set(range(3, len(header)))

    def line(row):
        return " | ".join(str(cell).rjust(widths[n]) if n in right else str(cell).ljust(widths[n])
                          for n, cell in enumerate(row))

    print(line(header))
    print("-+-".join("-" * width for width in widths))
    for row in rows:
        print(line(row))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "world-bench"),
                        help="build folder with bin/world_bench and bin/editor (default build/world-bench)")
    parser.add_argument("--actors", type=int, default=10000, help="actors in the level (default 10,000)")
    parser.add_argument("--descriptors", default="1000,10000,100000",
                        help="actor descriptors of each World Partition level, comma-separated "
                             "(default 1000,10000,100000)")
    parser.add_argument("--chains", default="1000,5000,20000",
                        help="depths of the attachment chain levels, comma-separated (default 1000,5000,20000; "
                             "\"\" leaves them out)")
    parser.add_argument("--grid", type=int, default=708,
                        help="cells a side of the dense mesh, two triangles each (default 708: 1,002,528 triangles)")
    parser.add_argument("--edits", type=int, default=50000, help="property edits per timed run (default 50,000)")
    parser.add_argument("--repeats", type=int, default=5,
                        help="processes per level and mesh case, and timed runs per edit case; the fastest counts")
    parser.add_argument("--timeout", type=float, default=300.0, help="seconds allowed to each process")
    parser.add_argument("--keep", action="store_true", help="keep the temporary project and inputs")
    args = parser.parse_args()

    bench = os.path.join(args.build_dir, "bin", "world_bench")
    editor = os.path.join(args.build_dir, "bin", "editor")
    for program in (bench, editor):
        if not os.access(program, os.X_OK):
            sys.exit("{} is missing: build it first (cmake --preset world-bench && "
                     "cmake --build --preset world-bench)".format(program))

    started = time.perf_counter()
    load_before = os.getloadavg()
    folder = tempfile.mkdtemp(prefix="tarvix_world_bench_")
    try:
        project = os.path.join(folder, "Project")
        sources = os.path.join(folder, "Sources")
        os.makedirs(os.path.join(project, "Content"))
        os.makedirs(sources)
        timeout = args.timeout

        level = run_json([bench, "make-level", project, SMALL_MESH, str(args.actors)], timeout)
        level_file = os.path.join(project, LEVEL_FILE)
        mesh_file, triangles = write_dense_mesh(sources, "DenseMesh", args.grid)
        mesh_bytes = sum(os.path.getsize(os.path.join(sources, name)) for name in os.listdir(sources))

        r = args.repeats
        runs = {}
        runs["level-load"] = repeat_case([bench, "level-load", project], r, timeout)
        runs["json-parse"] = repeat_case([bench, "json-parse", level_file], r, timeout)
        runs["json-parse-ordered"] = repeat_case([bench, "json-parse-ordered", level_file], r, timeout)
        descriptor_counts = [int(text) for text in args.descriptors.split(",") if text.strip()]
        partition_bytes = {}
        for count in descriptor_counts:
            package, partition_file = write_partition_level(project, "BenchPartition{}".format(count), count)
            partition_bytes[count] = os.path.getsize(partition_file)
            runs["wp-load-{}".format(count)] = repeat_case([bench, "level-load", project, package], r, timeout)
            runs["wp-json-parse-{}".format(count)] = repeat_case([bench, "json-parse", partition_file], r, timeout)
            runs["wp-json-parse-ordered-{}".format(count)] = repeat_case(
                [bench, "json-parse-ordered", partition_file], r, timeout)
            os.remove(partition_file)
        chain_depths = [int(text) for text in args.chains.split(",") if text.strip()]
        for depth in chain_depths:
            package, chain_file = write_chain_level(project, "BenchChain{}".format(depth), depth)
            runs["chain-load-{}".format(depth)] = repeat_case([bench, "level-load", project, package], r, timeout)
            runs["chain-json-parse-{}".format(depth)] = repeat_case([bench, "json-parse", chain_file], r, timeout)
            os.remove(chain_file)
        runs["level-save"] = repeat_case([bench, "level-save", project], r, timeout)
        runs["json-dump"] = repeat_case([bench, "json-dump", level_file, os.path.join(folder, "dump.json")], r,
                                        timeout)
        runs["mesh-import"] = repeat_case([bench, "mesh-import", project, mesh_file], r, timeout)
        runs["mesh-read"] = repeat_case([bench, "mesh-read", mesh_file], r, timeout)
        runs["mesh-load"] = repeat_case([bench, "mesh-load", project], r, timeout)
        runs["assimp-read-pp"] = repeat_case([bench, "assimp-read-pp", mesh_file], r, timeout)
        runs["assimp-read"] = repeat_case([bench, "assimp-read", mesh_file], r, timeout)
        runs["assimp-read-pp-confined"] = repeat_case([bench, "assimp-read-pp-confined", mesh_file], r, timeout)
        runs["edit-python"] = run_edit_script(editor, project, args.edits, r, folder, timeout)
        runs["edit-plain-python"] = run_plain_script(args.edits, r, folder, timeout)
        runs["edit-native"] = run_json([bench, "edit-native", str(args.edits), str(r)], timeout)
        runs["edit-direct"] = run_json([bench, "edit-direct", str(args.edits), str(r)], timeout)

        checks = []
        if runs["level-load"]["actors"] != args.actors:
            checks.append("the loaded level has {} actors".format(runs["level-load"]["actors"]))
        for count in descriptor_counts:
            for case in ("wp-load-{}", "wp-json-parse-{}", "wp-json-parse-ordered-{}"):
                if runs[case.format(count)]["descriptors"] != count:
                    checks.append("{} has {} descriptors".format(case.format(count),
                                                                 runs[case.format(count)]["descriptors"]))
        for depth in chain_depths:
            if runs["chain-load-{}".format(depth)]["actors"] != depth:
                checks.append("the chain of {} loaded {} actors".format(depth,
                                                                   runs["chain-load-{}".format(depth)]["actors"]))
        for case in ("mesh-import", "mesh-read", "mesh-load", "assimp-read-pp", "assimp-read",
                     "assimp-read-pp-confined"):
            if runs[case]["triangles"] != triangles:
                checks.append("{} made {} triangles of {}".format(case, runs[case]["triangles"], triangles))
        if not runs["edit-python"]["undo_ok"] or not runs["edit-native"]["undo_ok"]:
            checks.append("undo did not restore the edited property")
        if runs["edit-native"]["notified"] != runs["edit-native"]["expected_notifications"]:
            checks.append("the listener heard {} of {} edits".format(
                runs["edit-native"]["notified"], runs["edit-native"]["expected_notifications"]))
        if not all(run.get("peak_reset", True) for run in runs.values()):
            checks.append("the kernel refused to reset VmHWM: peaks include set-up")

        for run in runs.values():
            run["busy"] = run["cpu_seconds"] / run["seconds"]

        def row(case, ours, peer, ours_name, peer_name, time_text, ratio_format):
            a, b = runs[ours], runs[peer]
            return [case, ours_name, peer_name, time_text(a), time_text(b),
                    ratio_format.format(a["seconds"] / b["seconds"]),
                    "{:.0f} %".format(100.0 * min(a["busy"], b["busy"])), memory_text(a), memory_text(b)]

        def timed_row(case, ours, peer, ours_name, peer_name):
            return row(case, ours, peer, ours_name, peer_name, lambda run: seconds_text(run["seconds"]), "{:.2f}")

        def edit_row(case, ours, peer, ours_name, peer_name):
            return row(case, ours, peer, ours_name, peer_name,
                       lambda run: per_edit_text(run["seconds"], run["edits"]), "{:.1f}")

        actors_text = "{:,} actors".format(args.actors)
        mesh_text = "{:,} triangles".format(triangles)
        rows = [
            timed_row("level load, " + actors_text, "level-load", "json-parse",
                      "FLevelFiles::LoadLevel", "nlohmann::json::parse"),
            timed_row("level load, " + actors_text, "level-load", "json-parse-ordered",
                      "FLevelFiles::LoadLevel", "nlohmann::ordered_json::parse"),
        ] + [
            timed_row("World Partition load, {:,} descriptors".format(count), "wp-load-{}".format(count),
                      "wp-json-parse{}-{}".format(suffix, count), "FLevelFiles::LoadLevel", peer)
            for count in descriptor_counts
            for suffix, peer in (("", "nlohmann::json::parse"), ("-ordered", "nlohmann::ordered_json::parse"))
        ] + [
            timed_row("attachment chain load, depth {:,}".format(depth), "chain-load-{}".format(depth),
                      "chain-json-parse-{}".format(depth), "FLevelFiles::LoadLevel", "nlohmann::json::parse")
            for depth in chain_depths
        ] + [
            timed_row("level save, " + actors_text, "level-save", "json-dump",
                      "FLevelFiles::SaveLevel", "nlohmann dump(2) + write"),
            timed_row("mesh import, " + mesh_text, "mesh-import", "assimp-read-pp",
                      "FAssetFiles::ImportStaticMesh", "Assimp ReadFile + our post-processing"),
            timed_row("mesh import, " + mesh_text, "mesh-import", "assimp-read",
                      "FAssetFiles::ImportStaticMesh", "Assimp ReadFile, no post-processing"),
            timed_row("mesh read alone, " + mesh_text, "mesh-read", "assimp-read-pp",
                      "ImportMeshFile", "Assimp ReadFile + our post-processing"),
            timed_row("confinement cost, " + mesh_text, "assimp-read-pp-confined", "assimp-read-pp",
                      "Assimp through FConfinedIOSystem", "Assimp through its default IO system"),
            timed_row("mesh asset load, " + mesh_text, "mesh-load", "assimp-read-pp",
                      "FAssetFiles::LoadAsset", "Assimp ReadFile + our post-processing"),
            edit_row("property edit from Python", "edit-python", "edit-plain-python",
                     "set_editor_property in a transaction", "plain Python attribute write"),
            edit_row("property edit from C++", "edit-native", "edit-direct",
                     "FPropertyEdit::SetValue in a transaction", "SetRelativeLocation"),
        ]
        print_table(rows)

        python_us = runs["edit-python"]["seconds"] / args.edits * 1e6
        native_us = runs["edit-native"]["seconds"] / args.edits * 1e6
        direct_us = runs["edit-direct"]["seconds"] / args.edits * 1e6
        import_ratio = runs["mesh-import"]["seconds"] / runs["assimp-read-pp"]["seconds"]
        level_ratio = runs["level-load"]["seconds"] / runs["json-parse"]["seconds"]
        confined_ratio = runs["assimp-read-pp-confined"]["seconds"] / runs["assimp-read-pp"]["seconds"]
        print()
        print("inputs: level {:,} bytes ({:,} actors); mesh {:,} bytes (.gltf + .bin), {:,} triangles; "
              "{:,} edits per timed run".format(level["bytes"], args.actors, mesh_bytes, triangles, args.edits))
        if descriptor_counts:
            print("World Partition levels: " + "; ".join(
                "{:,} descriptors {:,} bytes, load {:.1f} us per descriptor".format(
                    count, partition_bytes[count], runs["wp-load-{}".format(count)]["seconds"] / count * 1e6)
                for count in descriptor_counts))
        print("where an edit's time goes: Python to the pipeline {:.2f} us, the pipeline (Modify, pre/post edit, "
              "notification, undo record) {:.2f} us, the write itself {:.3f} us".format(
                  python_us - native_us, native_us - direct_us, direct_us))
        print("goal: level load ({:,} actors) within {}x of nlohmann::json::parse of the same file: {:.2f}x {}".format(
            args.actors, LEVEL_GOAL, level_ratio, "MET" if level_ratio <= LEVEL_GOAL else "NOT MET"))
        print("target: mesh import within {}x of Assimp's ReadFile with the same post-processing: {:.2f}x {}".format(
            IMPORT_TARGET, import_ratio, "PASS" if import_ratio <= IMPORT_TARGET else "MISS"))
        print("target: reading through our confined IO system within {}x of Assimp's default one: {:.2f}x {}".format(
            CONFINEMENT_TARGET, confined_ratio, "PASS" if confined_ratio <= CONFINEMENT_TARGET else "MISS"))
        print("checks: {}".format("; ".join(checks) if checks else "all passed (actor, descriptor and triangle counts, "
                                  "one notification per edit, undo restores the start value)"))
        print("machine: {} CPUs, load average {:.2f} {:.2f} {:.2f} at the start, {:.2f} {:.2f} {:.2f} at the end; "
              "run {:.0f} s".format(os.cpu_count(), *load_before, *os.getloadavg(), time.perf_counter() - started))
        if args.keep:
            print("kept: " + folder)
        return 1 if checks else 0
    except (BenchError, subprocess.TimeoutExpired) as error:
        print("benchmark failed: {}".format(error), file=sys.stderr)
        return 1
    finally:
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
