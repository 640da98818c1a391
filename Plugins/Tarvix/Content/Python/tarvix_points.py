"""The Points panel's actions: points sampled on the open level's meshes and verified from each of its cameras,
the two point textures written as images, a LiDAR cloud pinned to the world origin, and the editor streaming
switch.

- `points.verify` samples points on every static and skinned mesh of the level, area-weighted over the world
  geometry the Mesh2Points subsystem extracts (the same seed gives the same points), checks with meshquery that
  each lies on the level's surface, and asks the subsystem's `batch_verify_line_of_sight` for every pair of a
  camera (camera components and 2D scene captures) and a point. A camera sees a point that lies inside its view
  and that nothing hides; the answer counts them per camera and says for each point how many cameras see it.
- `points.textures` packs the same points into the subsystem's position and colour textures (colours by how
  many cameras see each point) and writes them under the work directory's `points/` folder.
- `points.lock_lidar` imports a point cloud file (or takes a loaded cloud) and pins it to the world origin.
- `points.streaming` begins or ends the editor streaming switch; it and `points.streaming_state` answer what
  the editor holds, as `Editor.ShowUpdateRate` reports it.

Scripts use `verify_level(count, seed)`, `write_textures(...)`, `lock_point_cloud(...)` and `print_report(...)`.
"""

from __future__ import annotations

import glob
import math
import os
import re
from typing import Any, Dict, List, Optional, Sequence, Tuple

try:  # The layer answers the page without numpy too; only these actions need it.
    import numpy as np
except ImportError:  # pragma: no cover - depends on the interpreter
    np = None  # type: ignore[assignment]  # numpy is absent here

import tarvix_ue
from tarvix_ue import Context, action, error, ok

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here

DEFAULT_POINT_COUNT = 2000
DEFAULT_SEED = 7
MAX_POINT_COUNT = 1_000_000
DEFAULT_TOLERANCE_CM = 1.5
POINTS_DIR_NAME = "points"
"""The work directory's folder that holds the point textures."""

POSITION_TEXTURE_NAME = "point_positions"
"""The position texture's file name without extension (float texels are written as EXR)."""
COLOR_TEXTURE_NAME = "point_colors.png"

SURFACE_CHECK_CM = 0.01
"""The farthest a sampled point may lie from the level's surface (meshquery's closest point) to be kept."""

POINT_CLOUD_FOLDER = "/Game/Scans"
"""Where `lock_point_cloud` imports a point cloud file."""

UPDATE_RATE_COMMAND = "Editor.ShowUpdateRate"
UPDATE_RATE_PATTERN = re.compile(
    r"Viewport realtime overrides: (?P<overrides>.*); UI throttling disable requests: (?P<requests>-?\d+); "
    r"CPU throttled when not foreground: (?P<throttled>yes|no)")
"""The line `Editor.ShowUpdateRate` logs."""
_OVERRIDE_ENTRY = re.compile(r"(?P<name>.*?) \((?P<state>realtime|not realtime)\)(?:, |$)")

SEEN_COLORS = ((255, 84, 84), (255, 196, 64), (120, 220, 110), (70, 170, 255), (190, 120, 255))
"""RGB by how many cameras see a point: none, one, two, three, four or more."""


class PointsError(Exception):
    """A request the Points panel refuses, with the message the page shows."""


# --- pure helpers ----------------------------------------------------------------------------------


def triangle_areas(vertices: np.ndarray, triangles: np.ndarray) -> np.ndarray:
    """The area of each triangle ((M, 3) vertex numbers into (N, 3) vertices)."""
    a, b, c = (vertices[triangles[:, k]] for k in range(3))
    return 0.5 * np.linalg.norm(np.cross(b - a, c - a), axis=1)


def sample_surface(vertices: np.ndarray, triangles: np.ndarray, count: int,
                   seed: int) -> Tuple[np.ndarray, np.ndarray]:
    """`count` points spread uniformly over the surface: a triangle is chosen with probability in proportion to
    its area, then a point uniformly inside it. Answers the points (count, 3) and the triangle of each. The same
    seed and geometry give the same points. A surface without area gives no points."""
    areas = triangle_areas(vertices, triangles)
    total = float(areas.sum())
    if count <= 0 or not total > 0:
        return np.zeros((0, 3)), np.zeros(0, dtype=np.int64)
    rng = np.random.default_rng(seed)
    chosen = rng.choice(len(triangles), size=count, p=areas / total)
    r1, r2 = rng.random(count), rng.random(count)
    s = np.sqrt(r1)
    a, b, c = (vertices[triangles[chosen, k]] for k in range(3))
    points = (1 - s)[:, None] * a + (s * (1 - r2))[:, None] * b + (s * r2)[:, None] * c
    return points, chosen.astype(np.int64)


def in_view(points: np.ndarray, location: np.ndarray, forward: np.ndarray, right: np.ndarray, up: np.ndarray,
            horizontal_fov_degrees: float, aspect_ratio: float) -> np.ndarray:
    """Whether each point lies inside the view: in front of the camera, within half the horizontal field of view
    to either side and half the vertical one (from the aspect ratio) above and below."""
    offset = points - location
    depth = offset @ forward
    half_width = math.tan(math.radians(horizontal_fov_degrees) / 2)
    half_height = half_width / aspect_ratio
    return ((depth > 0) & (np.abs(offset @ right) <= depth * half_width) &
            (np.abs(offset @ up) <= depth * half_height))


def seen_colors(seen_by: np.ndarray) -> np.ndarray:
    """RGB (N, 3) bytes for points seen by that many cameras."""
    return np.array(SEEN_COLORS, dtype=np.uint8)[np.minimum(seen_by, len(SEEN_COLORS) - 1)]


def parse_update_rate(line: str) -> Optional[Dict[str, Any]]:
    """The facts of one `Editor.ShowUpdateRate` line: the viewport realtime overrides by name, the UI throttling
    disable requests and whether the CPU is throttled in the background. None for another line."""
    found = UPDATE_RATE_PATTERN.search(line)
    if not found:
        return None
    # Each override is "<name> (realtime)" or "<name> (not realtime)"; a name may hold commas itself.
    overrides = [{"name": entry["name"], "realtime": entry["state"] == "realtime"}
                 for entry in _OVERRIDE_ENTRY.finditer(found["overrides"])]
    return {"viewport_realtime_overrides": overrides, "ui_throttle_disable_requests": int(found["requests"]),
            "cpu_throttled_when_not_foreground": found["throttled"] == "yes"}


def whole_number(params: Dict[str, Any], key: str, default: int, low: int, high: int) -> int:
    value = params.get(key, default)
    if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
        raise PointsError(f'"{key}" must be a whole number from {low} to {high}, not {value!r}')
    return value


def number(params: Dict[str, Any], key: str, default: float) -> float:
    value = params.get(key, default)
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
        raise PointsError(f'"{key}" must be a number, not {value!r}')
    return float(value)


# --- the editor side ---------------------------------------------------------------------------------


def _editor() -> Any:
    if unreal is None:
        raise PointsError("Points are only available inside the editor.")
    if np is None:
        raise PointsError("Points need numpy, which this Python does not have.")
    return unreal


def _subsystem() -> Any:
    return _editor().get_editor_subsystem(unreal.Mesh2PointsSubsystem)


def _level_actors() -> List[Any]:
    return [actor for actor in _editor().get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()
            if not actor.get_actor_label().lower().startswith("__tarvix_")]


def level_geometry() -> Tuple[np.ndarray, np.ndarray, List[Dict[str, Any]]]:
    """Every static and skinned mesh component of the level in world space (one LOD 0 each, through the
    subsystem): vertices (N, 3), triangles (M, 3) and one entry per component with its triangle range."""
    subsystem = _subsystem()
    vertices, triangles, parts = [], [], []
    offset = first = 0
    for actor in _level_actors():
        for component in actor.get_components_by_class(unreal.MeshComponent):
            if isinstance(component, unreal.StaticMeshComponent):
                got = subsystem.extract_static_mesh_world_geometry(component, 0)
            elif isinstance(component, unreal.SkeletalMeshComponent):
                got = subsystem.extract_skeletal_mesh_world_geometry(component, 0)
            else:
                continue
            if got is None:
                continue
            world = np.asarray(got[0], dtype=np.float64).reshape(-1, 3)
            indices = np.asarray(got[1], dtype=np.int64)
            rows = indices[: len(indices) // 3 * 3].reshape(-1, 3)
            vertices.append(world)
            triangles.append(rows + offset)
            parts.append({"component": component.get_path_name(), "actor": actor.get_actor_label(),
                          "first_triangle": first, "triangle_count": len(rows)})
            offset += len(world)
            first += len(rows)
    if not parts:
        return np.zeros((0, 3)), np.zeros((0, 3), dtype=np.int64), []
    return np.concatenate(vertices), np.concatenate(triangles), parts


def _vector(value: Any) -> np.ndarray:
    return np.array([value.x, value.y, value.z], dtype=np.float64)


def level_cameras() -> List[Dict[str, Any]]:
    """The level's camera components and 2D scene captures with their pose and view, in level order."""
    cameras = []
    for actor in _level_actors():
        for component in actor.get_components_by_class(unreal.SceneComponent):
            if isinstance(component, unreal.CameraComponent):
                kind = "camera"
                fov = float(component.get_editor_property("field_of_view"))
                aspect = float(component.get_editor_property("aspect_ratio"))
            elif isinstance(component, unreal.SceneCaptureComponent2D):
                kind = "capture"
                fov = float(component.get_editor_property("fov_angle"))
                target = component.get_editor_property("texture_target")
                aspect = target.size_x / target.size_y if target is not None and target.size_y else 1.0
            else:
                continue
            cameras.append({
                "actor": actor.get_actor_label(), "component": component.get_path_name(), "kind": kind,
                "location_cm": _vector(component.get_world_location()).tolist(),
                "forward": _vector(component.get_forward_vector()).tolist(),
                "right": _vector(component.get_right_vector()).tolist(),
                "up": _vector(component.get_up_vector()).tolist(),
                "horizontal_fov_degrees": fov, "aspect_ratio": aspect,
            })
    return cameras


def _checked_on_surface(vertices: np.ndarray, triangles: np.ndarray,
                        points: np.ndarray) -> Tuple[np.ndarray, float]:
    """Which points lie on the level's surface by meshquery's nearest-surface distance, and the largest
    distance found."""
    from tarvix_meshquery import MeshQuery

    distances, _ = MeshQuery(vertices[triangles]).closest_points(points)
    return distances <= SURFACE_CHECK_CM, float(distances.max(initial=0.0))


def verify_level(count: int = DEFAULT_POINT_COUNT, seed: int = DEFAULT_SEED,
                 tolerance_cm: float = DEFAULT_TOLERANCE_CM) -> Dict[str, Any]:
    """Samples `count` points on the level's meshes and verifies them from every camera (see the module's
    description). Answers the cameras with their counts, and under "geometry" the points and how many cameras see
    each (the page lists geometry by its counts)."""
    vertices, triangles, parts = level_geometry()
    if not len(triangles):
        raise PointsError("The level has no static or skinned mesh to sample points on.")
    points, _ = sample_surface(vertices, triangles, count, seed)
    if not len(points):
        raise PointsError("The level's meshes have no area to sample points on.")
    on_surface, farthest = _checked_on_surface(vertices, triangles, points)
    points = points[on_surface]
    cameras = level_cameras()
    seen_by = np.zeros(len(points), dtype=np.int64)
    if cameras and len(points):
        origins = np.repeat(np.array([c["location_cm"] for c in cameras]), len(points), axis=0)
        targets = np.tile(points, (len(cameras), 1))
        clear = np.asarray(_subsystem().batch_verify_line_of_sight(origins, targets, tolerance_cm), dtype=bool)
        clear = clear.reshape(len(cameras), len(points))
        for camera, row in zip(cameras, clear):
            location, forward, right, up = (np.array(camera[k]) for k in ("location_cm", "forward", "right", "up"))
            inside = in_view(points, location, forward, right, up, camera["horizontal_fov_degrees"],
                             camera["aspect_ratio"])
            seen = inside & row
            camera.update(line_of_sight=int(row.sum()), in_view=int(inside.sum()), sees=int(seen.sum()))
            seen_by += seen
    return ok(point_count=len(points), seed=seed, tolerance_cm=tolerance_cm, sampled=count,
              off_surface=int((~on_surface).sum()), farthest_from_surface_cm=farthest,
              meshes=len(parts), triangles=int(len(triangles)), cameras=cameras, palette=[list(c) for c in SEEN_COLORS],
              geometry={"points": points.tolist(), "seen_by": seen_by.tolist()})


def _textures_dir() -> str:
    folder = os.path.join(os.path.abspath(_editor().Paths.project_saved_dir()), "Tarvix", POINTS_DIR_NAME)
    os.makedirs(folder, exist_ok=True)
    return folder


def write_textures(points: Sequence[Sequence[float]], seen_by: Sequence[int],
                   out_dir: Optional[str] = None) -> Dict[str, Any]:
    """Packs the points into the subsystem's position and colour textures (colour by how many cameras see each
    point) and writes them as images: the positions as EXR (float texels), the colours as PNG."""
    positions = np.ascontiguousarray(points, dtype=np.float64).reshape(-1, 3)
    rgb = seen_colors(np.asarray(seen_by, dtype=np.int64))
    bgra = np.ascontiguousarray(np.column_stack([rgb[:, 2], rgb[:, 1], rgb[:, 0],
                                                 np.full(len(rgb), 255, dtype=np.uint8)]))
    made = _subsystem().create_niagara_position_color_textures(positions, bgra)
    if made is None:
        raise PointsError(f"The point textures could not be made for {len(positions)} points.")
    position_texture, color_texture = made
    folder = out_dir or _textures_dir()
    os.makedirs(folder, exist_ok=True)
    files = []
    for texture, name, extension in ((position_texture, POSITION_TEXTURE_NAME, ".exr"),
                                     (color_texture, COLOR_TEXTURE_NAME, "")):
        path = os.path.join(folder, name + extension)
        if os.path.exists(path):
            os.remove(path)
        unreal.RenderingLibrary.export_texture2d(None, texture, folder, name)
        if not os.path.isfile(path):
            raise PointsError(f"Could not write {path}")
        files.append(path)
    side = int(position_texture.get_editor_property("size_x"))
    return ok(side=side, point_count=len(positions), position_file=files[0], color_file=files[1])


def lock_point_cloud(asset: Optional[str] = None, file: Optional[str] = None) -> Dict[str, Any]:
    """Pins a point cloud to the world origin: the loaded cloud `asset` names, or the cloud imported from `file`
    into /Game/Scans. Answers its offset before and after and its bounds in the world."""
    editor = _editor()
    cloud = None
    if file:
        task = editor.AssetImportTask()
        task.set_editor_property("filename", os.path.abspath(file))
        task.set_editor_property("destination_path", POINT_CLOUD_FOLDER)
        task.set_editor_property("automated", True)
        task.set_editor_property("replace_existing", True)
        editor.AssetToolsHelpers.get_asset_tools().import_asset_tasks([task])
        imported = list(task.get_editor_property("imported_object_paths"))
        if not imported:
            raise PointsError(f"{file} could not be imported as a point cloud (the log says why).")
        asset = imported[0]
    if not asset:
        raise PointsError('Name the point cloud: "asset" (its path) or "file" (a .ply or .xyz file to import)')
    cloud = editor.load_asset(asset) if cloud is None else cloud
    if cloud is None:
        raise PointsError(f"No point cloud has the path {asset}")
    before = _vector(cloud.get_editor_property("location_offset")).tolist()
    if not _subsystem().lock_lidar_point_cloud_zero_offset(cloud):
        raise PointsError(f"{asset} has no location offset to pin (it is a {type(cloud).__name__}).")
    bounds = cloud.get_bounds(False)
    return ok(asset=cloud.get_path_name(), point_count=int(cloud.get_num_points()), offset_before_cm=before,
              offset_after_cm=_vector(cloud.get_editor_property("location_offset")).tolist(),
              bounds_min_cm=_vector(bounds.min).tolist(), bounds_max_cm=_vector(bounds.max).tolist())


def _log_file() -> Optional[str]:
    logs = glob.glob(os.path.join(_editor().Paths.project_saved_dir(), "Logs", "*.log"))
    return max(logs, key=os.path.getmtime) if logs else None


def _last_update_rate_line(path: str) -> Optional[str]:
    """The last line `Editor.ShowUpdateRate` wrote to the log, read from the file's end."""
    with open(path, "rb") as log:
        log.seek(0, os.SEEK_END)
        size = log.tell()
        log.seek(max(0, size - 64 * 1024))
        tail = log.read().decode("utf-8", "replace")
    found = [line for line in tail.splitlines() if UPDATE_RATE_PATTERN.search(line)]
    return found[-1] if found else None


def update_rate_state() -> Dict[str, Any]:
    """What keeps the editor updating now, as `Editor.ShowUpdateRate` reports it in the log; the background
    throttle setting is also read from the settings object itself."""
    editor = _editor()
    settings = editor.get_default_object(editor.EditorPerformanceSettings)
    state: Dict[str, Any] = {"cpu_throttled_when_not_foreground":
                             bool(settings.get_editor_property("throttle_cpu_when_not_foreground"))}
    editor.SystemLibrary.execute_console_command(None, UPDATE_RATE_COMMAND)
    path = _log_file()
    line = _last_update_rate_line(path) if path else None
    facts = parse_update_rate(line) if line else None
    if facts is None:
        state["note"] = f"{UPDATE_RATE_COMMAND} left no line in the log; only the setting is known."
        return state
    facts["cpu_throttled_when_not_foreground"] = state["cpu_throttled_when_not_foreground"]
    return facts


def set_streaming(active: bool) -> Dict[str, Any]:
    """Begins (True) or ends (False) the streaming switch; answers whether it is on and what the editor holds."""
    bridge = _editor().TarvixBridge
    if active:
        if not bridge.begin_streaming_editor_updates():
            raise PointsError("Streaming updates could not begin: no editor, or not on the game thread.")
    else:
        bridge.end_streaming_editor_updates()
    _streaming["active"] = active
    return streaming_state()


def streaming_state() -> Dict[str, Any]:
    return ok(active=_streaming["active"], editor=update_rate_state())


_streaming = {"active": False}
"""Whether this layer began the streaming switch and has not ended it since."""


def print_report(answer: Dict[str, Any]) -> None:
    """One log line for the whole check and one per camera."""
    print(f"Points: {answer['point_count']} points on {answer['meshes']} meshes ({answer['triangles']} triangles), "
          f"seed {answer['seed']}, {len(answer['cameras'])} cameras")
    for camera in answer["cameras"]:
        print(f"  {camera['actor']} ({camera['kind']}): sees {camera['sees']} of {answer['point_count']} "
              f"(line of sight {camera['line_of_sight']}, in view {camera['in_view']})")


# --- actions ---------------------------------------------------------------------------------------


def _params_dict(params: Any, action_name: str) -> Dict[str, Any]:
    if params is None:
        return {}
    if not isinstance(params, dict):
        raise PointsError(f"The parameters of {action_name} must be a JSON object")
    return params


def _answering(run):
    """The panel's refusals become error answers; the parameters arrive as a dict."""

    def with_dict(params: Any, ctx: Context) -> Dict[str, Any]:
        return run(_params_dict(params, ctx.action), ctx)

    with_dict.__name__ = run.__name__
    with_dict.__doc__ = run.__doc__
    return tarvix_ue.answering(PointsError)(with_dict)


def _sampling(params: Dict[str, Any]) -> Tuple[int, int, float]:
    return (whole_number(params, "count", DEFAULT_POINT_COUNT, 1, MAX_POINT_COUNT),
            whole_number(params, "seed", DEFAULT_SEED, 0, 2**63 - 1),
            number(params, "tolerance_cm", DEFAULT_TOLERANCE_CM))


@action("points.verify")
@_answering
def _points_verify(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    """{"count", "seed", "tolerance_cm"} -> the cameras with their counts, the points and who sees each."""
    return verify_level(*_sampling(params))


@action("points.textures")
@_answering
def _points_textures(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    """The same points as points.verify with the same parameters, written as the two point textures."""
    checked = verify_level(*_sampling(params))
    answer = write_textures(checked["geometry"]["points"], checked["geometry"]["seen_by"])
    return answer


@action("points.lock_lidar")
@_answering
def _points_lock_lidar(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    """{"asset": path} or {"file": a .ply or .xyz file} -> the cloud pinned to the world origin."""
    return lock_point_cloud(params.get("asset"), params.get("file"))


@action("points.streaming")
@_answering
def _points_streaming(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    """{"active": true} begins the streaming switch, {"active": false} ends it."""
    active = params.get("active")
    if not isinstance(active, bool):
        raise PointsError('"active" must be true (begin streaming updates) or false (end them)')
    return set_streaming(active)


@action("points.streaming_state")
@_answering
def _points_streaming_state(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    _editor()
    return streaming_state()
