"""A carrier's cameras from its settings, category by category (see `categories` for the table).

Pinhole carriers (C1 to C6):
- Samples: `surface_samples` per enabled face of the box (or each face's own `face_samples` when global faces are
  off), or over the sphere of `radius_meters`, or along the ring or arc, or along the line.
- Each sample stands `offset_meters` off the surface along its outward normal; with `camera_outward` a camera
  there looks out along the normal, with `camera_inward` one looks in (outward first when both are on). C4's
  cameras look at or away from the box centre instead.
- `bevel_meters` rounds the box's edges (`bevel_steps` steps of the cameras' turn around an edge).
- Angular limits keep the samples whose place, seen from the carrier's centre, lies in the azimuth sector around
  local Z and between the elevation limits; a sphere places all its samples inside them, a ring spans the sector.
- The lens is the carrier's horizontal field of view `lens_fov_deg`.

Panoramic carriers (C7, C8) place 360 x 180 panoramas `panorama_width` wide, oriented as the carrier: C7 in one
layer of balanced rows over the floor rectangle (`surface_samples` of them), C8 exactly `volume_samples` in
balanced layers and rows through the box, each moved to its `camera_position_overrides` entry (normalised
carrier-local coordinates, keyed by the camera's one-based index). The angular limits do not thin panoramas
(each already sees everything); a span of 0 still emits none.

Cameras are numbered from 1 in the order generated. A carrier that generates none says why.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Optional

import numpy as np

from . import frames, layouts, texts
from .categories import Category, Rule, category
from .settings import (BEVEL_STEPS_RANGE, FACE_COUNT, PANORAMA_WIDTH_RANGE, SURFACE_SAMPLES_MAX,
                       VOLUME_SAMPLES_MAX, CarrierSettings, clamp)


@dataclass
class RigCameras:
    """The cameras of one carrier as arrays: index (one-based), world location (cm), rotation (pitch, yaw, roll in
    degrees); pinholes carry their horizontal field of view, panoramas their width. `reason` says why there are
    none."""

    category: Optional[Category]
    index: np.ndarray
    location: np.ndarray
    rotation: np.ndarray
    horizontal_fov_deg: Optional[float] = None
    panorama_width: Optional[int] = None
    reason: Optional[str] = None

    def __len__(self) -> int:
        return len(self.index)

    @property
    def panoramic(self) -> bool:
        return self.panorama_width is not None


def _none(cat: Optional[Category], reason: str) -> RigCameras:
    empty = np.zeros((0, 3))
    return RigCameras(cat, np.zeros(0, dtype=np.int64), empty, empty.copy(), reason=reason)


def half_extents(settings: CarrierSettings, cat: Category) -> np.ndarray:
    """The box's half-extents in centimetres, flattened as the outline flattens C7, the ring and the line."""
    half = np.abs(np.asarray(settings.box_size_meters, dtype=float)) * 50.0
    if cat.rule in (Rule.PANORAMA_PLANE, Rule.RING):
        half[2] = 0.0
    if cat.rule is Rule.LINE:
        half[1:] = 0.0
    return half


def generate(settings: CarrierSettings) -> RigCameras:
    cat = category(settings.camera_category)
    name = settings.name
    if cat is None:
        return _none(None, texts.NO_CAMERAS_CATEGORY.format(carrier=name, value=settings.camera_category))
    if not settings.carrier_enabled:
        return _none(cat, texts.NO_CAMERAS_DISABLED.format(carrier=name))
    if settings.azimuth_span_deg <= 0:
        return _none(cat, texts.NO_CAMERAS_SPAN.format(carrier=name))
    if cat.panoramic:
        return _panoramas(settings, cat)
    if settings.elevation_min_deg > settings.elevation_max_deg:
        return _none(cat, texts.NO_CAMERAS_ELEVATION.format(carrier=name, low=settings.elevation_min_deg,
                                                          high=settings.elevation_max_deg))
    if not (settings.camera_outward or settings.camera_inward):
        return _none(cat, texts.NO_CAMERAS_DIRECTION.format(carrier=name))
    return _pinholes(settings, cat)


def volume_positions(settings: CarrierSettings) -> np.ndarray:
    """A C8 carrier's cameras in normalised carrier-local coordinates (the box spans -0.5 to 0.5 on each axis),
    with its overrides applied; camera k (one-based) is row k - 1. Overrides of cameras beyond the count are kept
    on the carrier but place nothing."""
    count = clamp(settings.volume_samples, 0, VOLUME_SAMPLES_MAX)
    normalised = layouts.volume_grid(count)
    for key, value in settings.camera_position_overrides.items():
        if 1 <= key <= count:
            normalised[key - 1] = value
    return normalised


def _panoramas(settings: CarrierSettings, cat: Category) -> RigCameras:
    size_cm = np.asarray(settings.box_size_meters, dtype=float) * 100.0
    if cat.rule is Rule.PANORAMA_VOLUME:
        normalised = volume_positions(settings)
        count, what = len(normalised), "volume_samples"
        local = normalised * size_cm
    else:
        count = clamp(settings.surface_samples, 0, SURFACE_SAMPLES_MAX)
        what = "surface_samples"
        uv = layouts.plane_grid(count)
        local = np.zeros((count, 3))
        local[:, :2] = uv * size_cm[:2]
    if count == 0:
        return _none(cat, texts.NO_CAMERAS_COUNT.format(carrier=settings.name, what=what))
    location = frames.to_world(local, settings.location, settings.rotation, settings.scale)
    rotation = np.tile(np.asarray(settings.rotation, dtype=float), (count, 1))
    width = clamp(settings.panorama_width, *PANORAMA_WIDTH_RANGE)
    return RigCameras(cat, np.arange(1, count + 1), location, rotation, panorama_width=width)


def _surface_samples(settings: CarrierSettings, cat: Category):
    """(points, outward normals) of the surface carriers, limits not yet applied; None when no face has any."""
    sphere = settings.sphere if cat.sphere is None else cat.sphere
    if sphere:
        radius = max(1e-6, settings.radius_meters) * 100.0
        span = min(settings.azimuth_span_deg, 360.0)
        unit = layouts.sphere_points(clamp(settings.surface_samples, 0, SURFACE_SAMPLES_MAX), 1.0,
                                     settings.azimuth_center_deg - span / 2.0, span,
                                     max(-90.0, settings.elevation_min_deg), min(90.0, settings.elevation_max_deg))
        return unit * radius, unit.copy(), "surface_samples"
    half = half_extents(settings, cat)
    radius = min(max(settings.bevel_meters, 0.0) * 100.0, float(half.min()))
    steps = clamp(settings.bevel_steps, *BEVEL_STEPS_RANGE)
    points, normals = [], []
    for face in range(FACE_COUNT):
        on_face = layouts.face_points(face, settings.samples_on_face(face), half)
        moved, normal = layouts.bevelled(on_face, face, half, radius, steps)
        points.append(moved)
        normals.append(normal)
    return np.concatenate(points), np.concatenate(normals), None


def _pinholes(settings: CarrierSettings, cat: Category) -> RigCameras:
    name = settings.name
    half = half_extents(settings, cat)
    if cat.rule is Rule.RING:
        count = clamp(settings.surface_samples, 0, SURFACE_SAMPLES_MAX)
        if count == 0:
            return _none(cat, texts.NO_CAMERAS_COUNT.format(carrier=name, what="surface_samples"))
        points, normals = layouts.ring_points(
            layouts.ring_angles(count, settings.azimuth_center_deg, settings.azimuth_span_deg), half[0], half[1])
        keep = np.full(count, settings.elevation_min_deg <= 0.0 <= settings.elevation_max_deg)
    elif cat.rule is Rule.LINE:
        count = clamp(settings.surface_samples, 0, SURFACE_SAMPLES_MAX)
        if count == 0:
            return _none(cat, texts.NO_CAMERAS_COUNT.format(carrier=name, what="surface_samples"))
        points = layouts.line_points(count, half[0])
        normals = np.tile([0.0, 1.0, 0.0], (count, 1))
        keep = _limits(points, settings)
    else:
        points, normals, sphere_count = _surface_samples(settings, cat)
        if len(points) == 0:
            if sphere_count:
                return _none(cat, texts.NO_CAMERAS_COUNT.format(carrier=name, what=sphere_count))
            return _none(cat, texts.NO_CAMERAS_FACES.format(carrier=name))
        keep = np.ones(len(points), dtype=bool) if sphere_count else _limits(points, settings)
    points, normals = points[keep], normals[keep]
    if len(points) == 0:
        return _none(cat, texts.NO_CAMERAS_LIMITS.format(carrier=name))
    offset = max(settings.offset_meters, 0.0) * 100.0
    places = points + normals * offset
    looks = normals
    if cat.aim_at_centre:
        length = np.linalg.norm(places, axis=1, keepdims=True)
        looks = np.where(length > 1e-9, places / np.where(length > 1e-9, length, 1.0), normals)
    directions = []
    if settings.camera_outward:
        directions.append(looks)
    if settings.camera_inward:
        directions.append(-looks)
    # Outward and inward cameras of one sample follow each other.
    local_dirs = np.stack(directions, axis=1).reshape(-1, 3)
    local_places = np.repeat(places, len(directions), axis=0)
    location = frames.to_world(local_places, settings.location, settings.rotation, settings.scale)
    world_dirs = frames.directions_to_world(local_dirs, settings.rotation, settings.scale)
    rotation = frames.look_rotators(world_dirs, settings.rotation[1])
    return RigCameras(cat, np.arange(1, len(location) + 1), location, rotation,
                      horizontal_fov_deg=float(settings.lens_fov_deg))


def _limits(points: np.ndarray, settings: CarrierSettings) -> np.ndarray:
    azimuth, elevation, horizontal = frames.azimuth_elevation(points)
    return layouts.in_limits(azimuth, elevation, horizontal, settings.azimuth_center_deg,
                             settings.azimuth_span_deg, settings.elevation_min_deg, settings.elevation_max_deg)
