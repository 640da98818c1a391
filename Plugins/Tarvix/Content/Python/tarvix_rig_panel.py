"""The Rig panel's actions: the level's carriers and spawn machines, the Spawn Machine's eleven words, each
carrier's generated cameras for drawing, and the level viewport's picture.

- `rig.list`: every carrier (`unreal.TarvixInspectorCrop`) with its label, id, category and C label, camera
  count, the outline its components record (box extent, sphere radius, guide path points, each with its
  visibility), whether its camera positions are locked and, when it generates no camera, why; every spawn machine
  with its pose, proxy and selection; and the eleven commands (word, label, chord) the panel offers as buttons.
- `rig.shortcut` {"word": ...}: presses the word's chord in the level editor (`Editor.PressChord`), so the word
  takes the road a user's key takes: the editor's command runs `tarvix_spawn_machine.shortcut`, which performs
  the action as one undoable transaction. The answer carries the line the Spawn Machine logged.
- `rig.select` {"path": ...}: selects the carrier with that path in the level, as a click in the viewport
  would, so that "edit" can stand the marker in for it.
- `rig.cameras`: each carrier's cameras (location, rotation, lens) for the 3D view, at most `DRAW_LIMIT` per
  carrier (the count says how many there are).
- `rig.viewport`: saves the active level viewport's picture (`Editor.SaveViewportScreenshot`) to the work
  directory's `rig/viewport.png` and answers it as a data URI the page can show.
"""

from __future__ import annotations

import base64
import os
from typing import Any, Dict, List, Optional

import tarvix_spawn_machine as machine
from tarvix_ue import Context, action, answering, error, ok

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here

RIG_DIR_NAME = "rig"
"""The work directory's folder that holds the viewport picture."""

VIEWPORT_FILE_NAME = "viewport.png"

DRAW_LIMIT = 2000
"""The most cameras of one carrier sent to the page for drawing; a C8 volume can hold 200,000."""

PICTURE_MAX_BYTES = 16 * 1024 * 1024
"""The largest viewport picture sent inline; a 4K picture of the level stays well below it."""

COMMANDS = (
    ("select", "Select Spawn Machine", "Shift+Alt+M"),
    ("spawn", "Spawn Here", "Shift+Alt+S"),
    ("edit", "Edit Rig Proxy", "Shift+Alt+P"),
    ("apply", "Apply Rig Proxy", "Shift+Alt+Enter"),
    ("cancel", "Cancel Rig Proxy", "Shift+Alt+BackSpace"),
    ("move:-X", "Step -X", "Shift+Alt+Left"),
    ("move:+X", "Step +X", "Shift+Alt+Right"),
    ("move:-Y", "Step -Y", "Shift+Alt+Down"),
    ("move:+Y", "Step +Y", "Shift+Alt+Up"),
    ("move:-Z", "Step -Z", "Shift+Alt+PageDown"),
    ("move:+Z", "Step +Z", "Shift+Alt+PageUp"),
)
"""The Spawn Machine's commands as the editor registers them: the word each sends, its label and its chord."""

CHORDS = {word: chord for word, _, chord in COMMANDS}

NOT_IN_EDITOR = "The rig is only available inside the editor."
BAD_WORD = 'rig.shortcut needs {{"word": w}} with w one of: {words}'
CHORD_NOT_HANDLED = ("The chord {chord} completed no Spawn Machine action: no command took it, or the action failed "
                     "(the editor's log says which).")
PICTURE_NOT_SAVED = "The level viewport's picture could not be saved to {path}."
PICTURE_TOO_LARGE = "The level viewport's picture {path} is too large to show here ({size} bytes)."
NO_SUCH_CARRIER = 'rig.select needs {{"path": p}} with p the path of a carrier of the level, not {path!r}.'
CARRIER_UNREADABLE = "Carrier {label} could not be read: {why}"


class RigPanelError(Exception):
    """A request the Rig panel refuses, with the message the page shows."""


def _require_editor() -> None:
    if unreal is None:
        raise RigPanelError(NOT_IN_EDITOR)


# --- pure helpers ----------------------------------------------------------------------------------


def vector(value: Any) -> List[float]:
    return [float(value.x), float(value.y), float(value.z)]


def rotator(value: Any) -> List[float]:
    """(pitch, yaw, roll) in degrees."""
    return [float(value.pitch), float(value.yaw), float(value.roll)]


def chord_of(word: Any) -> str:
    """The chord that sends `word`; anything that is not one of the eleven words is refused."""
    if not isinstance(word, str) or word not in CHORDS:
        raise RigPanelError(BAD_WORD.format(words=", ".join(CHORDS)))
    return CHORDS[word]


def commands() -> List[Dict[str, str]]:
    return [{"word": word, "label": label, "chord": chord} for word, label, chord in COMMANDS]


# --- the level ---------------------------------------------------------------------------------------


def _components(actor: Any, class_name: str) -> List[Any]:
    cls = getattr(unreal, class_name, None)
    return list(actor.get_components_by_class(cls)) if cls is not None else []


def outline(carrier: Any) -> Dict[str, Any]:
    """The outline as the carrier's components record it: box extent, sphere radius and guide path points
    (carrier-local centimetres), each with whether it is visible."""
    shapes: Dict[str, Any] = {}
    for box in _components(carrier, "BoxComponent"):
        shapes["box"] = {"visible": bool(box.is_visible()), "extent_cm": vector(box.get_unscaled_box_extent())}
    for ball in _components(carrier, "SphereComponent"):
        shapes["sphere"] = {"visible": bool(ball.is_visible()), "radius_cm": float(ball.get_unscaled_sphere_radius())}
    for path in _components(carrier, "SplineComponent"):
        local = unreal.SplineCoordinateSpace.LOCAL
        points = [vector(path.get_location_at_spline_point(i, local)) for i in range(path.get_number_of_spline_points())]
        shapes["path"] = {"visible": bool(path.is_visible()), "closed": bool(path.get_editor_property("closed_loop")),
                          "points_cm": points}
    return shapes


def outline_text(shapes: Dict[str, Any]) -> str:
    """The visible outline in a few words: "box 100 x 100 x 100 cm", "ring of 64 points", ..."""
    parts = []
    box, ball, path = shapes.get("box"), shapes.get("sphere"), shapes.get("path")
    if box and box["visible"]:
        parts.append("box " + " x ".join(f"{2 * v:g}" for v in box["extent_cm"]) + " cm")
    if ball and ball["visible"]:
        parts.append(f"sphere of radius {ball['radius_cm']:g} cm")
    if path and path["visible"]:
        points = path["points_cm"]
        kind = "ring" if path["closed"] else ("line" if len(points) == 2 else "arc")
        across = [2 * max((abs(p[axis]) for p in points), default=0.0) for axis in (0, 1)]
        size = f"{across[0]:g} cm long" if kind == "line" else f"{across[0]:g} x {across[1]:g} cm"
        parts.append(f"{kind} of {len(points)} points, {size}")
    return ", ".join(parts) or "no outline shown"


def _carrier_entry(carrier: Any, selected: List[Any]) -> Dict[str, Any]:
    import tarvix_rig

    entry: Dict[str, Any] = {"label": carrier.get_actor_label(), "path": carrier.get_path_name(),
                             "selected": carrier in selected,
                             "location_cm": vector(carrier.get_actor_location()),
                             "rotation_deg": rotator(carrier.get_actor_rotation()),
                             "scale": vector(carrier.get_actor_scale3d())}
    try:
        settings = tarvix_rig.read_carrier(carrier)
    except (AttributeError, TypeError, ValueError) as why:
        entry["error"] = CARRIER_UNREADABLE.format(label=entry["label"], why=why)
        entry["outline"] = outline(carrier)
        return entry
    cameras = tarvix_rig.cameras_of(settings)
    cat = tarvix_rig.category(settings.camera_category)
    entry.update({
        "carrier_id": settings.carrier_id,
        "category": settings.camera_category,
        "c_label": cat.label if cat else "",
        "panoramic": bool(cat.panoramic) if cat else False,
        "camera_count": len(cameras),
        "locked": not bool(carrier.get_editor_property("edit_individual_camera_positions")),
        "empty_reason": cameras.reason if not len(cameras) else None,
        "outline": outline(carrier),
    })
    entry["outline_text"] = outline_text(entry["outline"])
    return entry


def _marker_entry(marker: Any, selected: List[Any]) -> Dict[str, Any]:
    return {"label": marker.get_actor_label(), "path": marker.get_path_name(),
            "location_cm": vector(marker.get_actor_location()), "rotation_deg": rotator(marker.get_actor_rotation()),
            "proxy_carrier_id": marker.get_editor_property("proxy_carrier_id"),
            "viewport_controls": bool(marker.get_editor_property("viewport_controls")),
            "selected": marker in selected}


def list_rig() -> Dict[str, Any]:
    """The level's carriers and spawn machines, and the commands the panel offers."""
    _require_editor()
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
    selected = list(actors.get_selected_level_actors())
    markers = machine._of_class("TarvixSpawnMachine")
    return ok(carriers=[_carrier_entry(c, selected) for c in machine.carriers()],
              spawn_machines=[_marker_entry(m, selected) for m in markers],
              commands=commands(), step_cm=dict(machine.STEP_CM))


def _console(line: str) -> None:
    unreal.SystemLibrary.execute_console_command(None, line)


def run_word(word: Any) -> Dict[str, Any]:
    """Presses the chord of `word` as a user would; answers the line the Spawn Machine logged and whether it
    acted ("acted" false: the line says why it could not)."""
    chord = chord_of(word)
    _require_editor()
    machine.last_message = ""
    _console(f"Editor.PressChord {chord}")
    if not machine.last_message:
        return error(CHORD_NOT_HANDLED.format(chord=chord))
    return ok(word=word, chord=chord, acted=machine.last_acted, message=machine.last_message)


def select_carrier(path: Any) -> Dict[str, Any]:
    """Selects the carrier whose path name is `path`, alone."""
    _require_editor()
    carrier = next((c for c in machine.carriers() if isinstance(path, str) and c.get_path_name() == path), None)
    if carrier is None:
        raise RigPanelError(NO_SUCH_CARRIER.format(path=path))
    unreal.get_editor_subsystem(unreal.EditorActorSubsystem).set_selected_level_actors([carrier])
    return ok(selected=carrier.get_actor_label())


def camera_entry(carrier: Any, limit: int = DRAW_LIMIT) -> Dict[str, Any]:
    import tarvix_rig

    settings = tarvix_rig.read_carrier(carrier)
    cameras = tarvix_rig.cameras_of(settings)
    shown = min(len(cameras), limit)
    return {"label": carrier.get_actor_label(), "carrier_id": settings.carrier_id,
            "location_cm": list(settings.location), "rotation_deg": list(settings.rotation),
            "scale": list(settings.scale), "outline": outline(carrier),
            "panoramic": cameras.panoramic, "count": len(cameras), "shown": shown,
            "horizontal_fov_deg": cameras.horizontal_fov_deg, "panorama_width": cameras.panorama_width,
            "aspect": settings.lens_sensor_width_mm / settings.lens_sensor_height_mm
            if settings.lens_sensor_height_mm > 0 else 1.5,
            "locations_cm": cameras.location[:shown].tolist(), "rotations_deg": cameras.rotation[:shown].tolist(),
            "reason": cameras.reason}


def list_cameras() -> Dict[str, Any]:
    _require_editor()
    entries, skipped = [], []
    for carrier in machine.carriers():
        try:
            entries.append(camera_entry(carrier))
        except (AttributeError, TypeError, ValueError) as why:
            skipped.append(CARRIER_UNREADABLE.format(label=carrier.get_actor_label(), why=why))
    return ok(carriers=entries, skipped=skipped)


def rig_dir() -> str:
    import tarvix_capture

    folder = os.path.join(tarvix_capture.work_dir(), RIG_DIR_NAME)
    os.makedirs(folder, exist_ok=True)
    return folder


def save_viewport(path: Optional[str] = None) -> Dict[str, Any]:
    """Saves the active level viewport's picture; answers its file and, unless too large, its data URI."""
    _require_editor()
    path = path or os.path.join(rig_dir(), VIEWPORT_FILE_NAME)
    if os.path.exists(path):
        os.remove(path)
    _console(f"Editor.SaveViewportScreenshot {path}")
    if not os.path.isfile(path):
        return error(PICTURE_NOT_SAVED.format(path=path))
    size = os.path.getsize(path)
    if size > PICTURE_MAX_BYTES:
        return error(PICTURE_TOO_LARGE.format(path=path, size=size))
    with open(path, "rb") as source:
        picture = "data:image/png;base64," + base64.b64encode(source.read()).decode("ascii")
    return ok(file=path, picture=picture)


# --- the page's actions ------------------------------------------------------------------------------


@action("rig.list")
@answering(RigPanelError)
def _rig_list(params: Any, ctx: Context) -> Dict[str, Any]:
    return list_rig()


@action("rig.shortcut")
@answering(RigPanelError)
def _rig_shortcut(params: Any, ctx: Context) -> Dict[str, Any]:
    return run_word(params.get("word") if isinstance(params, dict) else None)


@action("rig.select")
@answering(RigPanelError)
def _rig_select(params: Any, ctx: Context) -> Dict[str, Any]:
    return select_carrier(params.get("path") if isinstance(params, dict) else None)


@action("rig.cameras")
@answering(RigPanelError)
def _rig_cameras(params: Any, ctx: Context) -> Dict[str, Any]:
    return list_cameras()


@action("rig.viewport")
@answering(RigPanelError)
def _rig_viewport(params: Any, ctx: Context) -> Dict[str, Any]:
    return save_viewport()
