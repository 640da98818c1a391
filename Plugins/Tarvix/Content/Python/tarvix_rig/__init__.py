"""Camera rigs: the cameras a carrier (`unreal.TarvixInspectorCrop`) generates, their handles and their renders.

    import tarvix_rig
    for pose in tarvix_rig.camera_poses(carrier):      # index, location, rotation, horizontal_fov_deg or
        ...                                             # panorama_width
    tarvix_rig.sync_handles(carrier)                    # C8: one handle per editable camera
    tarvix_rig.render_rig(carrier, folder)              # pinhole images with a COLMAP model, or panoramas

The mathematics is pure (`generate` over a `CarrierSettings` record, NumPy arrays); `read_carrier` reads the
record from an actor. The rule of each category is in `categories` and `generate`, and in docs/camera-rigs.md.
"""

from .categories import CATEGORIES, Category, Rule, category
from .generate import RigCameras, generate
from .handles import HANDLE_LIMIT, sync_handles
from .poses import CameraPose, CameraPoses, camera_poses, cameras_of
from .render import render_rig
from .settings import FACE_NAMES, CarrierSettings, read_carrier

__all__ = [
    "CATEGORIES", "Category", "Rule", "category", "RigCameras", "generate", "HANDLE_LIMIT", "sync_handles",
    "CameraPose", "CameraPoses", "camera_poses", "cameras_of", "render_rig", "FACE_NAMES", "CarrierSettings",
    "read_carrier",
]
