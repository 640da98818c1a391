"""Rendering a carrier's cameras through the renderer.

Pinhole carriers (C1 to C6) render each camera's final colour through one temporary 2D scene capture that carries
the carrier's lens: width `width`, height from the sensor's aspect (`lens_sensor_height_mm` /
`lens_sensor_width_mm`), fx from `lens_fov_deg`, fy = fx * `lens_fy_ratio`, the principal point at the centre. The
folder then holds `images/` and COLMAP's text model in `sparse/0/` with a README, as the capture export writes
them. Panoramic carriers (C7, C8) capture each camera as a `panorama_width` panorama (`<stem>.png`) with its world
pose beside it (`<stem>.json`).
"""

from __future__ import annotations

import json
import math
import os
from typing import Any, Dict, List

import tarvix_colmap

from . import texts
from .generate import generate
from .settings import CarrierSettings, read_carrier

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here

HELPER_LABEL = "__Tarvix_RigCapture"
DEFAULT_WIDTH = 1920


def pinhole_intrinsics(fov_deg: float, fy_ratio: float, sensor_width_mm: float, sensor_height_mm: float,
                       width: int) -> Dict[str, Any]:
    """The image size and pinhole intrinsics of the carrier's lens at `width` pixels."""
    aspect = sensor_height_mm / sensor_width_mm if sensor_width_mm > 0 and sensor_height_mm > 0 else 9.0 / 16.0
    height = max(1, int(round(width * aspect)))
    fx = width / (2.0 * math.tan(math.radians(fov_deg) / 2.0))
    return {"width": width, "height": height, "fx": fx, "fy": fx * (fy_ratio if fy_ratio > 0 else 1.0),
            "cx": width / 2.0, "cy": height / 2.0}


def panorama_pose(carrier_id: str, label: str, index: int, location, rotation, width: int) -> Dict[str, Any]:
    """The JSON written beside a panorama: where it was captured from and how it is oriented."""
    return {"carrier_id": carrier_id, "category": label, "camera_index": index,
            "location_cm": [float(v) for v in location], "rotation_deg": [float(v) for v in rotation],
            "rotation_order": "pitch, yaw, roll", "width": width, "height": width // 2,
            "frame": "WORLD_UE_LEFT_HANDED_Z_UP_CENTIMETERS",
            "image_centre_looks_along": "the rotation's right axis (local +Y); the image's top is its up axis"}


def _stem(carrier_id: str, index: int, count: int) -> str:
    return f"{tarvix_colmap.file_safe_name(carrier_id or 'carrier')}_{index:0{max(3, len(str(count)))}d}"


def render_rig(carrier: Any, folder: str, width: int = DEFAULT_WIDTH) -> Dict[str, Any]:
    """Renders every camera of the carrier (an actor, or its `CarrierSettings`) into folder; answers the files
    written, or why nothing was."""
    settings = carrier if isinstance(carrier, CarrierSettings) else read_carrier(carrier)
    cameras = generate(settings)
    if len(cameras) == 0:
        return {"status": "error", "message": cameras.reason}
    carrier_id = settings.carrier_id
    if cameras.panorama_width is not None and cameras.panorama_width % 2:
        return {"status": "error",
                "message": texts.RENDER_ODD_WIDTH.format(carrier=carrier_id, width=cameras.panorama_width)}
    folder = os.path.abspath(folder)
    os.makedirs(folder, exist_ok=True)
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
    helper = actors.spawn_actor_from_class(unreal.SceneCapture2D, unreal.Vector(), unreal.Rotator(), True)
    if helper is None:
        return {"status": "error", "message": texts.RENDER_NO_CAPTURE.format(carrier=carrier_id)}
    helper.set_actor_label(HELPER_LABEL)
    capture = helper.get_editor_property("capture_component2d")
    try:
        if cameras.panoramic:
            return _panoramas(carrier_id, cameras, helper, capture, folder)
        return _pinholes(settings, cameras, helper, capture, folder, width)
    finally:
        actors.destroy_actor(helper)


def _place(helper: Any, location, rotation) -> None:
    helper.set_actor_location_and_rotation(unreal.Vector(*location),
                                           unreal.Rotator(pitch=rotation[0], yaw=rotation[1], roll=rotation[2]),
                                           False, False)


def _panoramas(carrier_id: str, cameras, helper, capture, folder: str) -> Dict[str, Any]:
    width = cameras.panorama_width
    label = cameras.category.label
    written: List[str] = []
    for index, location, rotation in zip(cameras.index.tolist(), cameras.location.tolist(),
                                         cameras.rotation.tolist()):
        _place(helper, location, rotation)
        stem = os.path.join(folder, _stem(carrier_id, index, len(cameras)))
        if not unreal.TarvixBridge.capture_equirectangular(capture, width, stem + ".png"):
            return {"status": "error", "written": written,
                    "message": texts.RENDER_PANORAMA_FAILED.format(carrier=carrier_id, index=index, path=stem + ".png")}
        with open(stem + ".json", "w", encoding="utf-8") as pose_file:
            json.dump(panorama_pose(carrier_id, label, index, location, rotation, width), pose_file, indent=2)
        written.append(stem + ".png")
    return {"status": "ok", "folder": folder, "panoramas": written, "width": width, "height": width // 2}


def _pinholes(settings: CarrierSettings, cameras, helper, capture, folder: str, width: int) -> Dict[str, Any]:
    import tarvix_capture  # the capture tools' export helpers; imported here as they need the editor

    carrier_id = settings.carrier_id
    lens = pinhole_intrinsics(cameras.horizontal_fov_deg, settings.lens_fy_ratio, settings.lens_sensor_width_mm,
                              settings.lens_sensor_height_mm, width)
    target = unreal.RenderingLibrary.create_render_target2d(None, lens["width"], lens["height"],
                                                            unreal.TextureRenderTargetFormat.RTF_RGBA8)
    images = os.path.join(folder, "images")
    os.makedirs(images, exist_ok=True)
    views = []
    try:
        capture.set_editor_property("texture_target", target)
        capture.set_editor_property("fov_angle", cameras.horizontal_fov_deg)
        capture.set_editor_property("capture_source", unreal.SceneCaptureSource.SCS_FINAL_COLOR_LDR)
        for index, location, rotation in zip(cameras.index.tolist(), cameras.location.tolist(),
                                             cameras.rotation.tolist()):
            _place(helper, location, rotation)
            aligned = tarvix_capture.parse_bridge_json(unreal.TarvixBridge.configure_scene_capture_projection(
                capture, lens["fx"], lens["fy"], lens["cx"], lens["cy"]), "the rig camera's lens")
            if "error" in aligned:
                return {"status": "error", "message": aligned["error"]}
            pose = tarvix_capture.parse_bridge_json(unreal.TarvixBridge.get_scene_capture_calibration(capture),
                                                    "the rig camera's pose")
            if "error" in pose:
                return {"status": "error", "message": pose["error"]}
            name = _stem(carrier_id, index, len(cameras)) + ".png"
            if not capture.capture_scene():
                return {"status": "error", "message": f"Camera {index} of carrier {carrier_id} could not be rendered"}
            tarvix_capture._export(target, os.path.join(images, name), unreal.DesiredImageFormat.PNG)
            views.append(tarvix_colmap.View.from_calibration(name, pose, pose))
    except tarvix_capture.CaptureError as exc:
        return {"status": "error", "message": str(exc)}
    finally:
        unreal.RenderingLibrary.release_render_target2d(target)
    model = tarvix_colmap.Model(views)
    model.write(os.path.join(folder, "sparse", "0"))
    world = unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).get_editor_world()
    level = world.get_path_name() if world is not None else ""
    with open(os.path.join(folder, "README.md"), "w", encoding="utf-8") as readme:
        readme.write(tarvix_colmap.readme(level, model.ordered(), []))
    return {"status": "ok", "folder": folder, "images": [view.name for view in model.ordered()],
            "width": lens["width"], "height": lens["height"]}
