"""The Capture panel's actions: calibrate a camera, align a scene capture to it, render a capture's passes and a
panorama, and export the level's calibrated views for reconstruction.

Every number comes from the editor module's bridge (`unreal.TarvixBridge`): the camera's intrinsics from the
renderer's own projection, a capture's pose and projection, the projection matching a camera, the panorama. The
bridge's refusals ({"error": message}) pass to the page as they came. Files go to the work directory's
`captures/` folder: `<name>.calibration.json`, `<name>/<pass>.png` (and `.exr` for the float passes) and
`<name>.panorama.png`.

Scripts use `export_colmap(folder, width, height)`, which renders every calibrated view of the open level and
writes COLMAP's text model beside the images (see tarvix_colmap).
"""

from __future__ import annotations

import base64
import json
import os
import shutil
import tempfile
from typing import Any, Dict, List, Optional, Tuple

import tarvix_colmap
import tarvix_ue
from tarvix_ue import Context, action, error, ok

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here

CAPTURE_DIR_NAME = "captures"
"""The work directory's folder that holds calibrations, rendered passes and panoramas."""

THUMBNAIL_MAX_BYTES = 4 * 1024 * 1024
"""The largest image file the page is sent inline as a thumbnail; larger ones stay in their file."""

PASSES = ("color", "depth", "normal", "basecolor", "mask")
"""The passes a capture renders, in this order."""

DEFAULT_PANORAMA_WIDTH = 2048


class CaptureError(Exception):
    """A request the Capture panel refuses, with the message the page shows."""


# --- pure helpers ----------------------------------------------------------------------------------


def parse_bridge_json(text: Any, what: str) -> Dict[str, Any]:
    """The bridge's JSON object decoded; an answer that is not a JSON object is refused with what was asked."""
    if not isinstance(text, str):
        raise CaptureError(f"The bridge answered {what} with {type(text).__name__} instead of JSON text")
    try:
        value = json.loads(text)
    except ValueError as exc:
        raise CaptureError(f"The bridge answered {what} with text that is not JSON: {exc}") from None
    if not isinstance(value, dict):
        raise CaptureError(f"The bridge answered {what} with JSON that is not an object")
    return value


def whole_number(params: Dict[str, Any], key: str, default: Optional[int] = None) -> int:
    value = params.get(key, default)
    if isinstance(value, bool) or not isinstance(value, int):
        raise CaptureError(f'"{key}" must be a whole number, not {json.dumps(value)}')
    return value


def thumbnail(path: str) -> Optional[str]:
    """The image file as a data URI for the page, or None when it is missing or too large to send."""
    try:
        if os.path.getsize(path) > THUMBNAIL_MAX_BYTES:
            return None
        with open(path, "rb") as source:
            data = source.read()
    except OSError:
        return None
    return "data:image/png;base64," + base64.b64encode(data).decode("ascii")


# --- the editor side ---------------------------------------------------------------------------------


def _bridge() -> Any:
    if unreal is None:
        raise CaptureError("Captures are only available inside the editor.")
    return unreal.TarvixBridge


def _params_dict(params: Any, action_name: str) -> Dict[str, Any]:
    if params is None:
        return {}
    if not isinstance(params, dict):
        raise CaptureError(f"The parameters of {action_name} must be a JSON object")
    return params


def find_object(params: Dict[str, Any], key: str, cls_name: str) -> Any:
    """The object the parameter names by its path, which must be of the class (by its script name)."""
    path = params.get(key)
    if not isinstance(path, str) or not path:
        raise CaptureError(f'"{key}" must be the path name of a {cls_name} of the level')
    _bridge()
    found = unreal.find_object(None, path)
    if found is None:
        raise CaptureError(f"Nothing has the path {path}")
    if not isinstance(found, getattr(unreal, cls_name)):
        raise CaptureError(f"{path} is a {type(found).__name__}, not a {cls_name}")
    return found


def work_dir() -> str:
    """The Studio's work directory (Saved/Tarvix of the open project), as the bridge makes it."""
    if unreal is None:
        raise CaptureError("The work directory is only known inside the editor.")
    return os.path.join(os.path.abspath(unreal.Paths.project_saved_dir()), "Tarvix")


def capture_dir() -> str:
    folder = os.path.join(work_dir(), CAPTURE_DIR_NAME)
    os.makedirs(folder, exist_ok=True)
    return folder


def _owner_label(component: Any) -> str:
    owner = component.get_owner()
    return owner.get_actor_label() if owner is not None else component.get_name()


def _views_of_level() -> List[Tuple[Any, Any, int]]:
    """(actor, component, index among the actor's views) for every camera and 2D scene capture component of the
    level, in level order; helper actors the Studio makes are left out."""
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()
    views = []
    for actor in actors:
        if actor.get_actor_label().lower().startswith("__tarvix_"):
            continue
        index = 0
        for component in actor.get_components_by_class(unreal.SceneComponent):
            if isinstance(component, (unreal.CameraComponent, unreal.SceneCaptureComponent2D)):
                views.append((actor, component, index))
                index += 1
    return views


def list_views() -> Dict[str, Any]:
    """The level's cameras and 2D captures, as the Capture panel lists them."""
    entries = []
    for actor, component, _ in _views_of_level():
        entry = {"actor": actor.get_actor_label(), "component": component.get_path_name(),
                 "kind": "camera" if isinstance(component, unreal.CameraComponent) else "capture"}
        if entry["kind"] == "capture":
            target = component.get_editor_property("texture_target")
            entry["target"] = [target.size_x, target.size_y] if target is not None else None
        else:
            entry["aspect_ratio"] = component.get_editor_property("aspect_ratio")
            entry["constrained"] = component.get_editor_property("constrain_aspect_ratio")
        entries.append(entry)
    return ok(views=entries)


def calibrate_camera(camera: Any, width: int, height: int, out_dir: Optional[str] = None) -> Dict[str, Any]:
    """The camera's intrinsics at width x height, also written to <label>.calibration.json."""
    result = parse_bridge_json(_bridge().get_camera_calibration(camera, width, height), "the camera calibration")
    if "error" in result:
        return error(result["error"])
    path = os.path.join(out_dir or capture_dir(), tarvix_colmap.file_safe_name(_owner_label(camera)) +
                        ".calibration.json")
    with open(path, "w", encoding="utf-8") as target:
        json.dump(result, target, indent=2)
    return ok(calibration=result, file=path)


def align_capture(camera: Any, capture: Any) -> Dict[str, Any]:
    """Makes the capture render with the camera's intrinsics at the capture's own resolution."""
    target = capture.get_editor_property("texture_target")
    if target is None:
        return error("The capture has no render target to align.")
    camera_answer = parse_bridge_json(_bridge().get_camera_calibration(camera, target.size_x, target.size_y),
                                      "the camera calibration")
    if "error" in camera_answer:
        return error(camera_answer["error"])
    k = camera_answer
    aligned = parse_bridge_json(_bridge().configure_scene_capture_projection(capture, k["fx"], k["fy"], k["cx"],
                                                                             k["cy"]), "the capture alignment")
    if "error" in aligned:
        return error(aligned["error"])
    return ok(camera=camera_answer, alignment=aligned)


# Pass name -> (capture source, render target format, file names written).
def _pass_settings(name: str) -> Tuple[Any, Any, List[str]]:
    source = unreal.SceneCaptureSource
    fmt = unreal.TextureRenderTargetFormat
    return {
        "color": (source.SCS_FINAL_COLOR_LDR, fmt.RTF_RGBA8, ["color.png"]),
        "basecolor": (source.SCS_BASE_COLOR, fmt.RTF_RGBA8, ["basecolor.png"]),
        "depth": (source.SCS_SCENE_DEPTH, fmt.RTF_R32F, ["depth.exr", "depth.png"]),
        "normal": (source.SCS_NORMAL, fmt.RTF_RGBA32F, ["normal.exr", "normal.png"]),
    }[name]


def _export(texture: Any, path: str, image_format: Any) -> None:
    """Writes the texture's pixels to path, waiting until the file is written."""
    if os.path.exists(path):
        os.remove(path)
    options = unreal.ImageWriteOptions(format=image_format, overwrite_file=True, async_=False)
    unreal.ImageWriteBlueprintLibrary.export_to_disk(texture, path, options)
    if not os.path.isfile(path):
        raise CaptureError(f"Could not write {path}")


def render_capture(capture: Any, passes: Optional[List[str]] = None, out_dir: Optional[str] = None) -> Dict[str, Any]:
    """Renders the capture's passes from its pose and projection into <out_dir>/<label>/; the capture's own
    source and target are restored afterwards. Answers each pass's files, and the mask's legend."""
    passes = list(passes or PASSES)
    unknown = [name for name in passes if name not in PASSES]
    if unknown:
        return error(f"Unknown pass {unknown[0]}: the passes are {', '.join(PASSES)}")
    own_target = capture.get_editor_property("texture_target")
    if own_target is None:
        return error("The capture has no render target: its resolution is unknown.")
    folder = os.path.join(out_dir or capture_dir(), tarvix_colmap.file_safe_name(_owner_label(capture)))
    os.makedirs(folder, exist_ok=True)
    own_source = capture.get_editor_property("capture_source")
    width, height = own_target.size_x, own_target.size_y
    rendered: Dict[str, Any] = {}
    skipped: Dict[str, str] = {}
    try:
        for name in passes:
            if name == "mask":
                mask = _render_mask(capture, folder)
                if isinstance(mask, str):
                    skipped[name] = mask
                else:
                    rendered[name] = mask
                continue
            source, fmt, files = _pass_settings(name)
            target = unreal.RenderingLibrary.create_render_target2d(None, width, height, fmt)
            capture.set_editor_property("texture_target", target)
            capture.set_editor_property("capture_source", source)
            if not capture.capture_scene():
                raise CaptureError(f"The {name} pass of {capture.get_path_name()} could not be rendered")
            paths = [os.path.join(folder, file_name) for file_name in files]
            for path in paths:
                image_format = unreal.DesiredImageFormat.EXR if path.endswith(".exr") else unreal.DesiredImageFormat.PNG
                _export(target, path, image_format)
            unreal.RenderingLibrary.release_render_target2d(target)
            rendered[name] = {"files": paths}
    except CaptureError as exc:
        return error(str(exc))
    finally:
        capture.set_editor_property("texture_target", own_target)
        capture.set_editor_property("capture_source", own_source)
    return ok(folder=folder, width=width, height=height, passes=rendered, skipped=skipped)


def _render_mask(capture: Any, folder: str) -> Any:
    """The object mask and its legend, where the editor can render one; else the reason it cannot."""
    library = getattr(unreal, "ObjectMaskCaptureLibrary", None)
    if library is None:
        return "This editor has no object mask capture."
    image = os.path.join(folder, "mask.png")
    legend_path = os.path.join(folder, "mask.legend.json")
    failure = library.capture_object_mask(capture, image, legend_path)
    if failure:
        return failure
    with open(legend_path, "r", encoding="utf-8") as source:
        legend = json.load(source)
    return {"files": [image, legend_path], "legend": legend}


def capture_panorama(capture: Any, width: int, out_dir: Optional[str] = None) -> Dict[str, Any]:
    """A width x width / 2 panorama from the capture's place and orientation."""
    path = os.path.join(out_dir or capture_dir(), tarvix_colmap.file_safe_name(_owner_label(capture)) +
                        ".panorama.png")
    if not _bridge().capture_equirectangular(capture, width, path):
        return error(f"The panorama could not be captured (the width must be even, from 128 to 16384): {path}")
    return ok(file=path, width=width, height=width // 2)


def _thumbnails(answer: Dict[str, Any]) -> Dict[str, Any]:
    """Adds data-URI thumbnails of the PNG files an answer names, for the page."""
    images = {}
    for name, entry in (answer.get("passes") or {}).items():
        png = next((path for path in entry["files"] if path.endswith(".png")), None)
        if png:
            images[name] = thumbnail(png)
    if answer.get("file", "").endswith(".png"):
        images["panorama"] = thumbnail(answer["file"])
    answer["thumbnails"] = images
    return answer


# --- the reconstruction export -------------------------------------------------------------------------


def _make_writable_folder(folder: str) -> Tuple[List[str], Optional[str]]:
    """Makes the folder (with missing parents) and checks that files can be written in it. Answers the folders it
    made, to remove again if the export fails, and None, or nothing made and why the folder cannot be used."""
    created = []
    probe = os.path.abspath(folder)
    while not os.path.exists(probe):
        created.append(probe)
        parent = os.path.dirname(probe)
        if parent == probe:
            break
        probe = parent
    try:
        os.makedirs(folder, exist_ok=True)
        with tempfile.NamedTemporaryFile(dir=folder):
            pass
    except OSError as exc:
        _remove_folders(created)
        return [], f"The export folder {folder} cannot be written: {exc.strerror or exc}"
    return created, None


def _remove_folders(folders: List[str]) -> None:
    """Removes the folders an export made, deepest first, where they are still empty."""
    for path in folders:
        try:
            os.rmdir(path)
        except OSError:
            pass


def _render_view_image(component: Any, calibration: Dict[str, Any], path: str) -> Dict[str, Any]:
    """Renders the final colour of a camera or capture to path; answers the pose and intrinsics the image was
    rendered with."""
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
    width, height = int(calibration["width"]), int(calibration["height"])
    if isinstance(component, unreal.SceneCaptureComponent2D):
        capture, helper = component, None
    else:
        # A camera renders through a temporary capture placed on it, matched to its intrinsics.
        helper = actors.spawn_actor_from_class(unreal.SceneCapture2D, component.get_world_location(),
                                               component.get_world_rotation(), True)
        if helper is None:
            raise CaptureError(f"No capture could be placed on {component.get_path_name()} to render it")
        helper.set_actor_label("__Tarvix_ExportCapture")
        capture = helper.get_editor_property("capture_component2d")
        capture.set_editor_property("fov_angle", component.get_editor_property("field_of_view"))
    own_target = capture.get_editor_property("texture_target")
    own_source = capture.get_editor_property("capture_source")
    target = unreal.RenderingLibrary.create_render_target2d(None, width, height,
                                                            unreal.TextureRenderTargetFormat.RTF_RGBA8)
    try:
        capture.set_editor_property("texture_target", target)
        if helper is not None:
            aligned = parse_bridge_json(_bridge().configure_scene_capture_projection(
                capture, calibration["fx"], calibration["fy"], calibration["cx"], calibration["cy"]),
                "the export capture's alignment")
            if "error" in aligned:
                raise CaptureError(aligned["error"])
        pose = parse_bridge_json(_bridge().get_scene_capture_calibration(capture), "the view's pose")
        if "error" in pose:
            raise CaptureError(pose["error"])
        capture.set_editor_property("capture_source", unreal.SceneCaptureSource.SCS_FINAL_COLOR_LDR)
        if not capture.capture_scene():
            raise CaptureError(f"{component.get_path_name()} could not be rendered")
        _export(target, path, unreal.DesiredImageFormat.PNG)
        return pose
    finally:
        unreal.RenderingLibrary.release_render_target2d(target)
        if helper is not None:
            actors.destroy_actor(helper)
        else:
            capture.set_editor_property("texture_target", own_target)
            capture.set_editor_property("capture_source", own_source)


def export_colmap(folder: str, width: int, height: int) -> Dict[str, Any]:
    """Renders every calibrated view of the open level into folder/images and writes COLMAP's text model in
    folder/sparse/0 with a README: cameras whose view calibrates at width x height, and 2D captures with a render
    target at their own resolution and projection. Answers the images exported and the views skipped with why.
    Nothing is written when no view calibrates or the folder cannot be written."""
    if unreal is None:
        return error("The export is only available inside the editor.")
    if not isinstance(folder, str) or not folder:
        return error('"folder" must be the path of the export folder')
    folder = os.path.abspath(folder)
    candidates = []
    skipped = []
    for actor, component, index in _views_of_level():
        if isinstance(component, unreal.CameraComponent):
            answer = parse_bridge_json(_bridge().get_camera_calibration(component, width, height),
                                       "the camera calibration")
        else:
            answer = parse_bridge_json(_bridge().get_scene_capture_calibration(component), "the capture calibration")
        if "error" in answer:
            skipped.append({"component": component.get_path_name(), "reason": answer["error"]})
        else:
            candidates.append((actor, component, index, answer))
    if not candidates:
        return dict(error("Nothing to export: the level has no camera that calibrates at "
                          f"{width} x {height} and no scene capture with a render target."), skipped=skipped)
    created, why_not = _make_writable_folder(folder)
    if why_not:
        return error(why_not)
    names = tarvix_colmap.unique_image_names([(actor.get_actor_label(), index) for actor, _, index, _ in candidates])
    staging = tempfile.mkdtemp(prefix=".export-", dir=folder)
    try:
        os.makedirs(os.path.join(staging, "images"))
        views = []
        for (actor, component, _, calibration), name in zip(candidates, names):
            pose = _render_view_image(component, calibration, os.path.join(staging, "images", name))
            views.append(tarvix_colmap.View.from_calibration(name, pose, pose))
        model = tarvix_colmap.Model(views)
        model.write(os.path.join(staging, "sparse", "0"))
        with open(os.path.join(staging, tarvix_colmap.MATCH_IDS_SCRIPT_NAME), "w", encoding="utf-8") as script:
            script.write(tarvix_colmap.MATCH_IDS_SCRIPT)
        world = unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).get_editor_world()
        level = world.get_path_name() if world is not None else ""
        with open(os.path.join(staging, "README.md"), "w", encoding="utf-8") as readme:
            readme.write(tarvix_colmap.readme(level, model.ordered(), skipped))
        # Everything rendered: move it into place, replacing an earlier export's files.
        for entry in os.listdir(staging):
            destination = os.path.join(folder, entry)
            if os.path.isdir(destination):
                shutil.rmtree(destination)
            elif os.path.exists(destination):
                os.remove(destination)
            os.replace(os.path.join(staging, entry), destination)
    except (CaptureError, OSError) as exc:
        shutil.rmtree(staging, ignore_errors=True)
        _remove_folders(created)
        return dict(error(f"The export failed and wrote nothing: {exc}"), skipped=skipped)
    finally:
        shutil.rmtree(staging, ignore_errors=True)
    exported = [{"image": view.name, "id": number} for number, view in enumerate(model.ordered(), 1)]
    return ok(folder=folder, images=exported, skipped=skipped)


# --- actions ---------------------------------------------------------------------------------------


def _answering(run):
    """The panel's refusals become error answers; the parameters arrive as a dict."""

    def with_dict(params: Any, ctx: Context) -> Dict[str, Any]:
        return run(_params_dict(params, ctx.action), ctx)

    with_dict.__name__ = run.__name__
    with_dict.__doc__ = run.__doc__
    return tarvix_ue.answering(CaptureError)(with_dict)


@action("capture.views")
@_answering
def _capture_views(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    _bridge()
    return list_views()


@action("capture.calibrate")
@_answering
def _capture_calibrate(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    camera = find_object(params, "camera", "CameraComponent")
    return calibrate_camera(camera, whole_number(params, "width", 1920), whole_number(params, "height", 1080))


@action("capture.align")
@_answering
def _capture_align(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    return align_capture(find_object(params, "camera", "CameraComponent"),
                         find_object(params, "capture", "SceneCaptureComponent2D"))


@action("capture.render")
@_answering
def _capture_render(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    passes = params.get("passes")
    if passes is not None and (not isinstance(passes, list) or not all(isinstance(p, str) for p in passes)):
        raise CaptureError('"passes" must be a list of pass names')
    answer = render_capture(find_object(params, "capture", "SceneCaptureComponent2D"), passes)
    return _thumbnails(answer) if answer["status"] == "ok" else answer


@action("capture.panorama")
@_answering
def _capture_panorama(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    answer = capture_panorama(find_object(params, "capture", "SceneCaptureComponent2D"),
                              whole_number(params, "width", DEFAULT_PANORAMA_WIDTH))
    return _thumbnails(answer) if answer["status"] == "ok" else answer


@action("capture.export_colmap")
@_answering
def _capture_export_colmap(params: Dict[str, Any], ctx: Context) -> Dict[str, Any]:
    folder = params.get("folder") or os.path.join(work_dir(), "colmap")
    return export_colmap(folder, whole_number(params, "width", 1920), whole_number(params, "height", 1080))
