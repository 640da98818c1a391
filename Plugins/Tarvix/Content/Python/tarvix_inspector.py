"""The Mesh Inspector panel's actions: snapshots of a component's evaluated mesh, its capture state, the
inspector scene's revision and its unknown regions.

Every action hands its work to the editor module's bridge (`unreal.TarvixBridge`), which answers JSON text; a
refusal of the bridge passes through to the page as it came. `mesh.snapshot` writes the snapshot file into the
work directory's `snapshots/` folder and, for meshes the 3D view can hold, answers the geometry as well.

Scripts use `snapshot_level()`, which snapshots every primitive component of the open level and prints one line
for each.
"""

from __future__ import annotations

import hashlib
import json
import os
import re
from typing import Any, Dict, List, Optional, Tuple

import tarvix_ue
from tarvix_ue import Context, action, error, ok

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here

SNAPSHOT_DIR_NAME = "snapshots"
"""The work directory's folder that holds the snapshot files."""

GEOMETRY_MAX_TRIANGLES = 500_000
"""The largest snapshot whose geometry is sent to the page's 3D view; larger ones stay in their file."""

_SAFE_NAME_MAX = 96
"""The longest readable part of a snapshot file name; the path's hash keeps shortened names distinct."""


class InspectorError(Exception):
    """A request the inspector refuses, with the message the page shows."""


# --- pure helpers ----------------------------------------------------------------------------------


def snapshot_file_name(component_path: str, lod: int) -> str:
    """The snapshot file's name for a component path: the path's letters, digits, '-' and '_' with every other run
    of characters turned into one '_', shortened to a readable length, then a short hash of the whole path (two
    paths never share a file) and the LOD: "Game_Maps_Example_Example_PersistentLevel_Cube_StaticMeshComponent0
    _1a2b3c4d_lod0.json". The name never holds a separator, never starts with a dot and is never empty."""
    readable = re.sub(r"[^A-Za-z0-9_-]+", "_", component_path).strip("_-")[:_SAFE_NAME_MAX].rstrip("_-")
    digest = hashlib.sha1(component_path.encode("utf-8", "surrogatepass")).hexdigest()[:8]
    return f"{readable or 'component'}_{digest}_lod{lod}.json"


def parse_lod(params: Dict[str, Any]) -> int:
    """The "lod" parameter: a whole number from 0, 0 when absent."""
    lod = params.get("lod", 0)
    if isinstance(lod, bool) or not isinstance(lod, int):
        raise InspectorError(f'"lod" must be a whole number from 0, not {json.dumps(lod)}')
    if lod < 0:
        raise InspectorError(f'"lod" must be a whole number from 0, not {lod}')
    return lod


def parse_bridge_json(text: Any, what: str) -> Any:
    """The bridge's JSON answer decoded; an answer that is not JSON text is refused with what was asked."""
    if not isinstance(text, str):
        raise InspectorError(f"The bridge answered {what} with {type(text).__name__} instead of JSON text")
    try:
        return json.loads(text)
    except ValueError as exc:
        raise InspectorError(f"The bridge answered {what} with text that is not JSON: {exc}") from None


def geometry_of(snapshot: Dict[str, Any]) -> Dict[str, Any]:
    """What the 3D view draws of a snapshot: vertices and triangles, normals, and colours when it has them."""
    geometry = {
        "vertices": snapshot.get("vertices", []),
        "triangles": snapshot.get("triangles", []),
        "normals": snapshot.get("vertex_normals", []),
    }
    if "vertex_colors" in snapshot:
        geometry["colors"] = snapshot["vertex_colors"]
    return geometry


# --- the editor side ---------------------------------------------------------------------------------


def _bridge() -> Any:
    if unreal is None:
        raise InspectorError("The Mesh Inspector is only available inside the editor.")
    return unreal.TarvixBridge


def _params_dict(params: Any, action_name: str) -> Dict[str, Any]:
    if not isinstance(params, dict):
        raise InspectorError(f"The parameters of {action_name} must be a JSON object")
    return params


def find_component(params: Dict[str, Any]) -> Any:
    """The primitive component the "component" parameter names by its path."""
    path = params.get("component")
    if not isinstance(path, str) or not path:
        raise InspectorError('"component" must be the path name of a component of the level')
    _bridge()
    component = unreal.find_object(None, path)
    if component is None:
        raise InspectorError(f"No component has the path {path}")
    if not isinstance(component, unreal.PrimitiveComponent):
        raise InspectorError(f"{path} is a {type(component).__name__}, not a primitive component")
    return component


def default_work_dir() -> str:
    """The Studio's work directory (Saved/Tarvix of the open project), as the bridge makes it."""
    if unreal is None:
        raise InspectorError("The work directory is only known inside the editor; give out_dir.")
    return os.path.join(os.path.abspath(unreal.Paths.project_saved_dir()), "Tarvix")


def _read_geometry(result: Dict[str, Any], file_path: str) -> Tuple[Optional[Dict[str, Any]], Optional[str]]:
    """The geometry for the 3D view with no note, or None with the note that says why it is left out."""
    declared = result.get("triangle_count")
    if isinstance(declared, int) and declared > GEOMETRY_MAX_TRIANGLES:
        return None, (f"{declared} triangles are more than the 3D view shows ({GEOMETRY_MAX_TRIANGLES}); "
                      f"the snapshot is in its file")
    try:
        with open(file_path, "r", encoding="utf-8") as source:
            snapshot = json.load(source)
    except (OSError, ValueError) as exc:
        return None, f"The snapshot file could not be read: {exc}"
    if not isinstance(snapshot, dict):
        return None, "The snapshot file does not hold a JSON object"
    triangles = snapshot.get("triangles", [])
    if len(triangles) > GEOMETRY_MAX_TRIANGLES:
        return None, (f"{len(triangles)} triangles are more than the 3D view shows ({GEOMETRY_MAX_TRIANGLES}); "
                      f"the snapshot is in its file")
    return geometry_of(snapshot), None


def snapshot_component(component: Any, lod: int, out_dir: str) -> Tuple[Dict[str, Any], str]:
    """Asks the bridge for the component's snapshot in out_dir; answers the bridge's result parsed and the file."""
    os.makedirs(out_dir, exist_ok=True)
    file_path = os.path.join(out_dir, snapshot_file_name(component.get_path_name(), lod))
    text = _bridge().export_evaluated_mesh_component(component, file_path, lod)
    result = parse_bridge_json(text, "the snapshot")
    if not isinstance(result, dict) or not isinstance(result.get("status"), str):
        raise InspectorError("The bridge answered the snapshot without a status")
    return result, file_path


def _pass_through(bridge_answer: Dict[str, Any], **fields: Any) -> Dict[str, Any]:
    """An answer with the bridge's status (and message, when it gave one) at the top, for the page."""
    answer: Dict[str, Any] = {"status": bridge_answer["status"]}
    if "message" in bridge_answer:
        answer["message"] = bridge_answer["message"]
    answer.update(fields)
    return answer


_answering = tarvix_ue.answering(InspectorError)


# --- actions ---------------------------------------------------------------------------------------


@action("mesh.snapshot")
@_answering
def _mesh_snapshot(params: Any, ctx: Context) -> Dict[str, Any]:
    """{"component": path, "lod": 0} -> the bridge's result, the snapshot file and the geometry for the 3D view."""
    params = _params_dict(params, ctx.action)
    lod = parse_lod(params)
    component = find_component(params)
    result, file_path = snapshot_component(component, lod, os.path.join(ctx.work_dir, SNAPSHOT_DIR_NAME))
    if result["status"] != "ok":
        return _pass_through(result, result=result, file=None, geometry=None)
    geometry, note = _read_geometry(result, file_path)
    answer = _pass_through(result, result=result, file=file_path, geometry=geometry)
    if note is not None:
        answer["note"] = note
    return answer


@action("mesh.capture_state")
@_answering
def _mesh_capture_state(params: Any, ctx: Context) -> Dict[str, Any]:
    """{"component": path} -> the bridge's capture state of the component."""
    component = find_component(_params_dict(params, ctx.action))
    state = parse_bridge_json(_bridge().get_mesh_component_capture_state(component), "the capture state")
    if not isinstance(state, dict) or not isinstance(state.get("status"), str):
        raise InspectorError("The bridge answered the capture state without a status")
    return _pass_through(state, state=state)


@action("scene.revision")
@_answering
def _scene_revision(params: Any, ctx: Context) -> Dict[str, Any]:
    """The inspector scene's revision number."""
    revision = _bridge().get_inspector_scene_revision()
    if isinstance(revision, bool) or not isinstance(revision, int):
        raise InspectorError(f"The bridge answered the scene revision with {revision!r}")
    return ok(revision=revision)


@action("scene.unknown_regions")
@_answering
def _scene_unknown_regions(params: Any, ctx: Context) -> Dict[str, Any]:
    """The unknown regions as boxes (metres, right-handed Z-up: world Y negated)."""
    regions = parse_bridge_json(_bridge().get_inspector_unknown_regions(), "the unknown regions")
    if isinstance(regions, dict) and isinstance(regions.get("status"), str):
        return _pass_through(regions)   # the bridge refused
    if not isinstance(regions, list):
        raise InspectorError("The bridge answered the unknown regions with something other than a list")
    return ok(regions=regions)


@action("mesh.snapshot_level")
@_answering
def _mesh_snapshot_level(params: Any, ctx: Context) -> Dict[str, Any]:
    """{"lod": 0} -> one entry per primitive component of the level: its path, class and the bridge's result."""
    lod = parse_lod(_params_dict(params, ctx.action))
    entries = snapshot_level(out_dir=os.path.join(ctx.work_dir, SNAPSHOT_DIR_NAME), lod=lod, log=False)
    return ok(lod=lod, entries=entries)


# --- for scripts -----------------------------------------------------------------------------------


def _level_components() -> List[Tuple[Any, Any]]:
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()
    return [(actor, component) for actor in actors
            for component in actor.get_components_by_class(unreal.PrimitiveComponent)]


def _entry_line(entry: Dict[str, Any]) -> str:
    result = entry["result"]
    head = f"{entry['actor']}/{entry['component']} ({entry['class']}): {result.get('status')}"
    if result.get("status") == "ok":
        return (f"{head} {result.get('geometry_source')} {result.get('vertex_count')} vertices, "
                f"{result.get('triangle_count')} triangles -> {entry['file']}")
    return f"{head} {result.get('message', '')}".rstrip()


def snapshot_level(out_dir: Optional[str] = None, lod: int = 0, log: bool = True) -> List[Dict[str, Any]]:
    """Snapshots every primitive component of every actor of the open level into out_dir (the work directory's
    snapshots folder by default). Answers one entry per component ({"actor", "component", "path", "class",
    "result", "file"}) and, with log, prints one line for each. A component the bridge refuses keeps its
    refusal in its entry; the others go on."""
    lod = parse_lod({"lod": lod})
    _bridge()
    if out_dir is None:
        out_dir = os.path.join(default_work_dir(), SNAPSHOT_DIR_NAME)
    entries: List[Dict[str, Any]] = []
    for actor, component in _level_components():
        entry = {
            "actor": actor.get_actor_label(),
            "component": component.get_name(),
            "path": component.get_path_name(),
            "class": type(component).__name__,
        }
        try:
            result, file_path = snapshot_component(component, lod, out_dir)
        except InspectorError as exc:
            result, file_path = {"status": "error", "message": str(exc)}, None
        except Exception as exc:  # One failing component does not stop the others.
            result, file_path = {"status": "error", "message": f"The snapshot failed: {exc}"}, None
        entry["result"] = result
        entry["file"] = file_path if result.get("status") == "ok" else None
        entries.append(entry)
        if log:
            print(_entry_line(entry))
    return entries
