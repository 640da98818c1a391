"""Writes Content/Maps/Capture.level.json and the assets it uses: a walled yard to render calibrated views of.

- four walls of four colours around a grey floor, open to the sky, with crates (one with a checker texture), a
  pillar and a small magenta
  "Marker" cube whose place the end-to-end tests look for in rendered images;
- "Beauty": the authoritative camera (75 degrees, constrained to 16:9);
- "Overview": a second camera high in a corner, looking down across the yard;
- "DepthCapture": an auxiliary scene capture beside the beauty camera, rendering scene depth into
  /Game/Captures/RT_Depth (960 x 540, one float per pixel); aligned to the beauty camera, it reproduces its
  intrinsics at its own resolution;
- "PanoramaPosition": a scene capture in the middle of the yard, the reference of the panorama.

The files are plain data, so this script needs no editor: `python3 make_capture_level.py [PROJECT_DIR]`.
The example's tests check that the shipped files are what this script writes.
"""

from __future__ import annotations

import json
import sys
from pathlib import Path

MATERIALS = {
    "M_WallRed": (0.75, 0.12, 0.10),
    "M_WallGreen": (0.12, 0.60, 0.18),
    "M_WallBlue": (0.10, 0.22, 0.75),
    "M_WallYellow": (0.85, 0.72, 0.10),
    "M_Floor": (0.45, 0.45, 0.42),
    "M_Marker": (1.0, 0.0, 1.0),
}

MARKER_LOCATION = (150.0, 120.0, 60.0)
"""The centre of the small magenta cube, in centimetres."""


def vector(x: float, y: float, z: float) -> dict:
    return {"X": x, "Y": y, "Z": z}


def rotator(pitch: float = 0.0, yaw: float = 0.0, roll: float = 0.0) -> dict:
    return {"Pitch": pitch, "Yaw": yaw, "Roll": roll}


def mesh_actor(name: str, mesh: str, material, location, scale=(1, 1, 1), yaw: float = 0.0) -> dict:
    """A static mesh actor; material None keeps the mesh's own materials."""
    overrides = {"OverrideMaterials": [f"/Game/Materials/{material}.{material}"]} if material else {}
    return {
        "name": name,
        "class": "StaticMeshActor",
        "root": "StaticMeshComponent0",
        "properties": {"ActorLabel": name},
        "components": [{
            "name": "StaticMeshComponent0",
            "class": "StaticMeshComponent",
            "parent": None,
            "properties": {
                "StaticMesh": f"/Game/Meshes/{mesh}.{mesh}",
                **overrides,
                "RelativeLocation": vector(*location),
                "RelativeRotation": rotator(yaw=yaw),
                "RelativeScale3D": vector(*scale),
            },
        }],
    }


def camera_actor(name: str, location, rotation: dict, fov: float) -> dict:
    return {
        "name": name,
        "class": "CameraActor",
        "root": "CameraComponent",
        "properties": {"ActorLabel": name},
        "components": [{
            "name": "CameraComponent",
            "class": "CameraComponent",
            "parent": None,
            "properties": {
                "RelativeLocation": vector(*location),
                "RelativeRotation": rotation,
                "FieldOfView": fov,
                "AspectRatio": 1.777778,
                "bConstrainAspectRatio": True,
            },
        }],
    }


def capture_actor(name: str, location, rotation: dict, target: str, source: str) -> dict:
    return {
        "name": name,
        "class": "SceneCapture2D",
        "root": "CaptureComponent2D",
        "properties": {"ActorLabel": name},
        "components": [{
            "name": "CaptureComponent2D",
            "class": "SceneCaptureComponent2D",
            "parent": None,
            "properties": {
                "RelativeLocation": vector(*location),
                "RelativeRotation": rotation,
                "TextureTarget": f"/Game/Captures/{target}.{target}",
                "CaptureSource": source,
                "bCaptureEveryFrame": False,
                "bCaptureOnMovement": False,
            },
        }],
    }


def level() -> dict:
    half, height, thickness = 600.0, 300.0, 20.0
    actors = [
        mesh_actor("Floor", "SM_Plane", "M_Floor", (0, 0, 0), (2 * half / 100, 2 * half / 100, 1)),
        mesh_actor("WallNorth", "SM_Cube", "M_WallRed", (half, 0, height / 2), (thickness / 100, 2 * half / 100, height / 100)),
        mesh_actor("WallSouth", "SM_Cube", "M_WallBlue", (-half, 0, height / 2), (thickness / 100, 2 * half / 100, height / 100)),
        mesh_actor("WallEast", "SM_Cube", "M_WallGreen", (0, half, height / 2), (2 * half / 100, thickness / 100, height / 100)),
        mesh_actor("WallWest", "SM_Cube", "M_WallYellow", (0, -half, height / 2), (2 * half / 100, thickness / 100, height / 100)),
        mesh_actor("Crate", "SM_Cube", "M_Opaque", (250, -180, 50), yaw=20),
        mesh_actor("CrateSmall", "SM_Cube", "M_WallYellow", (320, 200, 30), (0.6, 0.6, 0.6), yaw=-35),
        mesh_actor("CheckeredCrate", "SM_CheckerCube", None, (60, -260, 60), (1.2, 1.2, 1.2), yaw=30),
        mesh_actor("Pillar", "SM_Cylinder", "M_WallGreen", (-50, 250, 100), (0.6, 0.6, 2.0)),
        mesh_actor("Marker", "SM_Cube", "M_Marker", MARKER_LOCATION, (0.1, 0.1, 0.1)),
        camera_actor("Beauty", (-450, -60, 170), rotator(pitch=-8, yaw=8), 75.0),
        camera_actor("Overview", (-520, -520, 420), rotator(pitch=-32, yaw=45), 80.0),
        capture_actor("DepthCapture", (-450, -40, 170), rotator(pitch=-8, yaw=8), "RT_Depth", "SCS_SceneDepth"),
        capture_actor("PanoramaPosition", (0, 0, 150), rotator(), "RT_Panorama", "SCS_FinalColorLDR"),
    ]
    return {"format": "tarvix.level", "version": 1, "actors": actors}


def material(color) -> dict:
    r, g, b = color
    return {"format": "tarvix.asset", "version": 1, "class": "Material",
            "properties": {"BaseColor": {"R": r, "G": g, "B": b, "A": 1.0}}}


def render_target(width: int, height: int, fmt: str) -> dict:
    return {"format": "tarvix.asset", "version": 1, "class": "TextureRenderTarget2D",
            "properties": {"SizeX": width, "SizeY": height, "RenderTargetFormat": fmt}}


def files() -> dict:
    """Every file this script writes, by its path under the project."""
    out = {Path("Content/Maps/Capture.level.json"): level()}
    for name, color in MATERIALS.items():
        out[Path(f"Content/Materials/{name}.asset.json")] = material(color)
    out[Path("Content/Captures/RT_Depth.asset.json")] = render_target(960, 540, "RTF_R32f")
    out[Path("Content/Captures/RT_Panorama.asset.json")] = render_target(256, 128, "RTF_RGBA8")
    return out


def main(argv: list[str]) -> int:
    project = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    for relative, document in files().items():
        out = project / relative
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(json.dumps(document, indent=2) + "\n", encoding="utf-8")
        print(f"Wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
