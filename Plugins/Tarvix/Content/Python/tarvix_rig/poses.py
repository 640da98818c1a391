"""The editor-facing view of a carrier's cameras: `camera_poses(carrier)` as editor values."""

from __future__ import annotations

from dataclasses import dataclass
from collections.abc import Sequence
from typing import Any, Optional, Union

from .generate import RigCameras, generate
from .settings import CarrierSettings, read_carrier

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here


@dataclass(frozen=True)
class CameraPose:
    """One camera: its one-based index (a C8 camera's override key), world location (cm), rotation, and lens:
    the horizontal field of view of a pinhole, or the width of a panorama."""

    index: int
    location: Any  # unreal.Vector inside the editor, else (x, y, z)
    rotation: Any  # unreal.Rotator inside the editor, else (pitch, yaw, roll)
    horizontal_fov_deg: Optional[float] = None
    panorama_width: Optional[int] = None


class CameraPoses(Sequence):
    """The cameras in order, made into editor values only when read, so that 200,000 of them cost nothing until
    used (`arrays` holds them all as NumPy arrays). Empty with `reason` when the carrier's settings generate none;
    `label` is the carrier's C label."""

    def __init__(self, cameras: RigCameras):
        self.arrays = cameras
        self.reason = cameras.reason
        self.label = cameras.category.label if cameras.category else ""

    def __len__(self) -> int:
        return len(self.arrays)

    def __getitem__(self, item):
        if isinstance(item, slice):
            return [self[i] for i in range(*item.indices(len(self)))]
        cameras = self.arrays
        index = int(cameras.index[item])
        location = tuple(cameras.location[item].tolist())
        rotation = tuple(cameras.rotation[item].tolist())
        if unreal is not None:
            location = unreal.Vector(*location)
            rotation = unreal.Rotator(pitch=rotation[0], yaw=rotation[1], roll=rotation[2])
        return CameraPose(index, location, rotation, cameras.horizontal_fov_deg, cameras.panorama_width)


def cameras_of(carrier: Union[CarrierSettings, Any]) -> RigCameras:
    """The cameras as arrays, of a carrier actor or of its settings."""
    return generate(carrier if isinstance(carrier, CarrierSettings) else read_carrier(carrier))


def camera_poses(carrier: Union[CarrierSettings, Any]) -> CameraPoses:
    """The carrier's cameras in order. A carrier that generates none gives an empty sequence whose `reason` says
    why, also written to the log."""
    poses = CameraPoses(cameras_of(carrier))
    if not len(poses) and unreal is not None:
        unreal.log_warning(poses.reason)
    return poses
