"""The Mesh Inspector's actions over a fake bridge: parameters, snapshot files and names, the geometry the page
gets, refusals passed through, and the level-wide snapshot for scripts."""

import contextlib
import io
import json
import sys
import tempfile
import types
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import tarvix_inspector  # noqa: E402
import tarvix_ue  # noqa: E402


class PrimitiveComponent:
    def __init__(self, path):
        self.path = path

    def get_path_name(self):
        return self.path

    def get_name(self):
        return self.path.rsplit(".", 1)[-1]


class StaticMeshComponent(PrimitiveComponent):
    pass


class SceneComponent:
    def get_path_name(self):
        return "/Game/L.L:PersistentLevel.A.Root"


class Actor:
    def __init__(self, label, components):
        self.label, self.components = label, components

    def get_actor_label(self):
        return self.label

    def get_components_by_class(self, cls):
        return [c for c in self.components if isinstance(c, cls)]


LEVEL = "/Game/Maps/L.L:PersistentLevel."
CUBE = StaticMeshComponent(LEVEL + "Cube.StaticMeshComponent0")
ROCK = StaticMeshComponent(LEVEL + "Rock.StaticMeshComponent0")
BIG = StaticMeshComponent(LEVEL + "Big.StaticMeshComponent0")
ROOT = SceneComponent()

SNAPSHOT = {
    "schema": 1, "coordinate_system": "WORLD_UE_LEFT_HANDED_Z_UP_CENTIMETERS", "component": CUBE.path,
    "geometry_source": "static", "lod_index": 0,
    "vertices": [[0, 0, 0], [100, 0, 0], [0, 100, 0]], "triangles": [[0, 1, 2]],
    "vertex_normals": [[0, 0, 1]] * 3, "vertex_uvs": [[0, 0]] * 3, "vertex_colors": [[255, 0, 0, 255]] * 3,
}


class FakeBridge:
    """Writes SNAPSHOT for the cube, claims a huge snapshot for BIG, refuses everything else."""

    calls = []
    revision = 7
    regions = '[{"type": "box", "center": [1, 2, 3], "size": [0.5, 0.5, 0.5]}]'
    capture_state = '{"status": "ok", "component": "c", "cpu_skinning": false}'

    @classmethod
    def export_evaluated_mesh_component(cls, component, output_json_path, lod_index):
        cls.calls.append((component.path, output_json_path, lod_index))
        if component is CUBE:
            Path(output_json_path).write_text(json.dumps(SNAPSHOT), encoding="utf-8")
            return json.dumps({"status": "ok", "unsupported_fidelity": [], "path": output_json_path,
                               "geometry_source": "static", "vertex_count": 3, "triangle_count": 1})
        if component is BIG:
            Path(output_json_path).write_text("{}", encoding="utf-8")
            return json.dumps({"status": "ok", "unsupported_fidelity": [], "triangle_count": 600000})
        return json.dumps({"status": "empty", "unsupported_fidelity": [], "message": "No renderable LOD"})

    @classmethod
    def get_mesh_component_capture_state(cls, component):
        return cls.capture_state

    @classmethod
    def get_inspector_scene_revision(cls):
        return cls.revision

    @classmethod
    def get_inspector_unknown_regions(cls):
        return cls.regions


def fake_unreal(saved_dir):
    objects = {c.get_path_name(): c for c in (CUBE, ROCK, BIG, ROOT)}
    actors = [Actor("Cube", [ROOT, CUBE]), Actor("Rock", [ROCK])]
    subsystem = types.SimpleNamespace(get_all_level_actors=lambda: actors)
    return types.SimpleNamespace(
        PrimitiveComponent=PrimitiveComponent, EditorActorSubsystem=object, TarvixBridge=FakeBridge,
        find_object=lambda outer, name: objects.get(name),
        get_editor_subsystem=lambda cls: subsystem,
        Paths=types.SimpleNamespace(project_saved_dir=lambda: saved_dir),
        log_error=lambda text: None,
    )


class InspectorTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="tarvix inspector ")
        self.work = Path(self._dir.name) / "Saved" / "Tarvix"
        self.work.mkdir(parents=True)
        self._saved = tarvix_inspector.unreal
        tarvix_inspector.unreal = fake_unreal(str(Path(self._dir.name) / "Saved"))
        FakeBridge.calls = []
        self._answers = (FakeBridge.regions, FakeBridge.capture_state)

    def tearDown(self):
        tarvix_inspector.unreal = self._saved
        FakeBridge.regions, FakeBridge.capture_state = self._answers
        self._dir.cleanup()

    def call(self, action, params):
        request, response = self.work / "req_1.json", self.work / "resp_1.json"
        request.write_text(json.dumps(params), encoding="utf-8")
        tarvix_ue._handle_bridge_file_call(action, str(request), str(response))
        return json.loads(response.read_text(encoding="utf-8"))

    def test_snapshot_writes_into_the_work_dir_and_answers_the_geometry(self):
        answer = self.call("mesh.snapshot", {"component": CUBE.path, "lod": 0})
        self.assertEqual(answer["status"], "ok", answer)
        file = Path(answer["file"])
        self.assertEqual(file.parent, self.work / "snapshots")
        self.assertTrue(file.name.endswith("_lod0.json") and "Cube_StaticMeshComponent0" in file.name, file.name)
        self.assertEqual(FakeBridge.calls, [(CUBE.path, str(file), 0)])
        self.assertEqual(answer["result"]["triangle_count"], 1)
        self.assertEqual(answer["geometry"], {
            "vertices": SNAPSHOT["vertices"], "triangles": [[0, 1, 2]], "normals": SNAPSHOT["vertex_normals"],
            "colors": SNAPSHOT["vertex_colors"]})
        self.assertNotIn("note", answer)

    def test_snapshot_too_large_for_the_view_keeps_its_file_and_says_so(self):
        answer = self.call("mesh.snapshot", {"component": BIG.path})
        self.assertEqual(answer["status"], "ok")
        self.assertIsNone(answer["geometry"])
        self.assertIn("600000 triangles", answer["note"])
        self.assertTrue(answer["file"].endswith("_lod0.json"))

    def test_refusals(self):
        not_json = "Not available"
        cases = [
            # action, params, expected message (or the status the bridge gave)
            ("mesh.snapshot", {"component": CUBE.path, "lod": -1}, '"lod" must be a whole number from 0, not -1'),
            ("mesh.snapshot", {"component": CUBE.path, "lod": 1.5}, '"lod" must be a whole number from 0, not 1.5'),
            ("mesh.snapshot", {"component": CUBE.path, "lod": True}, '"lod" must be a whole number from 0, not true'),
            ("mesh.snapshot", {"lod": 0}, '"component" must be the path name of a component of the level'),
            ("mesh.snapshot", {"component": LEVEL + "Nope.C"}, f"No component has the path {LEVEL}Nope.C"),
            ("mesh.snapshot", {"component": ROOT.get_path_name()},
             f"{ROOT.get_path_name()} is a SceneComponent, not a primitive component"),
            ("mesh.snapshot", [CUBE.path], "The parameters of mesh.snapshot must be a JSON object"),
            ("mesh.capture_state", {}, '"component" must be the path name of a component of the level'),
            ("mesh.snapshot_level", {"lod": "0"}, '"lod" must be a whole number from 0, not "0"'),
        ]
        for action, params, message in cases:
            with self.subTest(action=action, params=params):
                self.assertEqual(self.call(action, params), {"status": "error", "message": message})
        self.assertEqual(FakeBridge.calls, [])
        FakeBridge.regions = not_json
        answer = self.call("scene.unknown_regions", {})
        self.assertEqual(answer["status"], "error")
        self.assertIn("not JSON", answer["message"])

    def test_the_bridges_own_refusals_pass_through(self):
        stub = '{"status":"error","message":"Not available in this build"}'
        answer = self.call("mesh.snapshot", {"component": ROCK.path})
        self.assertEqual((answer["status"], answer["message"], answer["file"], answer["geometry"]),
                         ("empty", "No renderable LOD", None, None))
        FakeBridge.regions, FakeBridge.capture_state = stub, stub
        for action, params in [("scene.unknown_regions", {}), ("mesh.capture_state", {"component": CUBE.path})]:
            with self.subTest(action=action):
                answer = self.call(action, params)
                self.assertEqual((answer["status"], answer["message"]), ("error", "Not available in this build"))

    def test_state_revision_and_regions(self):
        state = self.call("mesh.capture_state", {"component": CUBE.path})
        self.assertEqual(state, {"status": "ok", "state": json.loads(FakeBridge.capture_state)})
        self.assertEqual(self.call("scene.revision", {}), {"status": "ok", "revision": 7})
        self.assertEqual(self.call("scene.unknown_regions", {}),
                         {"status": "ok", "regions": [{"type": "box", "center": [1, 2, 3], "size": [0.5, 0.5, 0.5]}]})

    def test_level_snapshot_for_scripts_and_the_page(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            entries = tarvix_inspector.snapshot_level(lod=0)
        self.assertEqual([(e["actor"], e["component"], e["class"], e["result"]["status"]) for e in entries],
                         [("Cube", "StaticMeshComponent0", "StaticMeshComponent", "ok"),
                          ("Rock", "StaticMeshComponent0", "StaticMeshComponent", "empty")])
        cube_file = self.work / "snapshots" / tarvix_inspector.snapshot_file_name(CUBE.path, 0)
        self.assertEqual(entries[0]["file"], str(cube_file))
        self.assertTrue(cube_file.exists())
        self.assertIsNone(entries[1]["file"])
        self.assertEqual(out.getvalue().splitlines(), [
            f"Cube/StaticMeshComponent0 (StaticMeshComponent): ok static 3 vertices, 1 triangles -> {cube_file}",
            "Rock/StaticMeshComponent0 (StaticMeshComponent): empty No renderable LOD",
        ])
        answer = self.call("mesh.snapshot_level", {"lod": 2})
        self.assertEqual(answer["lod"], 2)
        self.assertEqual([e["path"] for e in answer["entries"]], [CUBE.path, ROCK.path])
        self.assertTrue(all(call[2] == 2 for call in FakeBridge.calls[-2:]))

    def test_outside_the_editor_the_actions_say_so(self):
        tarvix_inspector.unreal = None
        self.assertEqual(self.call("scene.revision", {}),
                         {"status": "error", "message": "The Mesh Inspector is only available inside the editor."})


class SnapshotFileNameTest(unittest.TestCase):
    def test_names_stay_inside_their_folder_and_apart(self):
        paths = [
            LEVEL + "Cube.StaticMeshComponent0",
            "../../etc/passwd", "..", ".", "", "/", "a/../../b", "C:\\Windows\\x", "con", "NUL:",
            "name with spaces\t\n and \x00 nul", "é€ unicode \ud83d", "x" * 5000, "Cube:Mesh", "Cube_Mesh",
        ]
        names = set()
        for path in paths:
            with self.subTest(path=path[:40]):
                name = tarvix_inspector.snapshot_file_name(path, 3)
                self.assertRegex(name, r"^[A-Za-z0-9][A-Za-z0-9_-]*_[0-9a-f]{8}_lod3\.json$")
                self.assertLessEqual(len(name), 128)
                names.add(name)
        self.assertEqual(len(names), len(paths), "two paths share a file name")

    def test_readable_part_follows_the_path(self):
        self.assertTrue(tarvix_inspector.snapshot_file_name("/Game/Maps/L.L:PersistentLevel.Cube.Mesh0", 0)
                        .startswith("Game_Maps_L_L_PersistentLevel_Cube_Mesh0_"))


if __name__ == "__main__":
    unittest.main()
