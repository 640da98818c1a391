"""A carrier's properties as the rig layer reads them: a plain record, and its reader from an actor.

Names are the properties' script names (`box_size_meters` for `BoxSizeMeters`). Counts outside their property's
range (a level file can hold anything) are brought into it as the details panel clamps them.
"""

from __future__ import annotations

from dataclasses import dataclass, field, fields
from typing import Any, Dict, Tuple

Vec3 = Tuple[float, float, float]

FACE_COUNT = 6
FACE_NAMES = ("+X", "-X", "+Y", "-Y", "+Z", "-Z")
"""The box faces in the order of `enabled_faces` and `face_samples`."""

SURFACE_SAMPLES_MAX = 16384
VOLUME_SAMPLES_MAX = 200000
BEVEL_STEPS_RANGE = (1, 16)
PANORAMA_WIDTH_RANGE = (128, 16384)


@dataclass
class CarrierSettings:
    """Everything camera generation reads from one carrier, with the actor's defaults."""

    carrier_id: str = ""
    carrier_enabled: bool = True
    camera_category: int = 0
    box_size_meters: Vec3 = (2.0, 2.0, 2.0)
    radius_meters: float = 1.0
    sphere: bool = False
    panorama_width: int = 2048
    surface_samples: int = 9
    volume_samples: int = 27
    camera_position_overrides: Dict[int, Vec3] = field(default_factory=dict)
    camera_outward: bool = True
    camera_inward: bool = False
    offset_meters: float = 0.02
    enabled_faces: Tuple[bool, ...] = (True,) * FACE_COUNT
    face_samples: Tuple[int, ...] = (-1,) * FACE_COUNT
    use_global_faces: bool = True
    bevel_meters: float = 0.0
    bevel_steps: int = 3
    azimuth_center_deg: float = 0.0
    azimuth_span_deg: float = 360.0
    elevation_min_deg: float = -90.0
    elevation_max_deg: float = 90.0
    lens_fov_deg: float = 60.0
    lens_focal_mm: float = 31.176914536
    lens_sensor_width_mm: float = 36.0
    lens_sensor_height_mm: float = 24.0
    lens_fy_ratio: float = 1.0
    # The carrier's root transform in the world: location (cm), rotation (pitch, yaw, roll in degrees), scale.
    location: Vec3 = (0.0, 0.0, 0.0)
    rotation: Vec3 = (0.0, 0.0, 0.0)
    scale: Vec3 = (1.0, 1.0, 1.0)

    @property
    def name(self) -> str:
        return self.carrier_id or "(no id)"

    def face_enabled(self, face: int) -> bool:
        return bool(self.enabled_faces[face]) if face < len(self.enabled_faces) else True

    def samples_on_face(self, face: int) -> int:
        """The samples of one box face: `surface_samples` with global faces, else the face's own count (-1, or
        a face without an entry, takes `surface_samples`)."""
        if not self.face_enabled(face):
            return 0
        own = self.face_samples[face] if face < len(self.face_samples) else -1
        count = self.surface_samples if self.use_global_faces or own < 0 else own
        return clamp(count, 0, SURFACE_SAMPLES_MAX)


def clamp(value: int, low: int, high: int) -> int:
    return max(low, min(high, int(value)))


PROPERTY_NAMES = tuple(f.name for f in fields(CarrierSettings) if f.name not in ("location", "rotation", "scale"))


def _plain(value: Any) -> Any:
    """Editor values as plain Python: vectors as tuples, arrays as tuples, maps as dicts."""
    if all(hasattr(value, axis) for axis in ("x", "y", "z")):
        return float(value.x), float(value.y), float(value.z)
    if hasattr(value, "items"):
        return {int(key): _plain(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)) or (hasattr(value, "__iter__") and not isinstance(value, str)):
        return tuple(value)
    return value


def read_carrier(actor: Any) -> CarrierSettings:
    """The settings of a carrier actor (`unreal.TarvixInspectorCrop`), read through `get_editor_property`."""
    values = {name: _plain(actor.get_editor_property(name)) for name in PROPERTY_NAMES}
    rotation = actor.get_actor_rotation()
    values["location"] = _plain(actor.get_actor_location())
    values["rotation"] = (float(rotation.pitch), float(rotation.yaw), float(rotation.roll))
    values["scale"] = _plain(actor.get_actor_scale3d())
    return CarrierSettings(**values)
