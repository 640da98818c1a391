"""Writes Content/Maps/Rig.level.json: a floor with one camera carrier of each category, C1 to C8, and a spawn
machine in front of them.

The carriers stand in two rows of four, 4 m apart, each labelled after its C label ("Carrier_C1" ... "Carrier_C8")
with the same carrier id; `CARRIERS` gives each one's camera category, settings and the camera count it generates.
The spawn machine ("Tarvix_Inspector_SpawnMachine") stands at the front, where the next carrier would be spawned.

The file is plain data, so this script needs no editor: `python3 make_rig_level.py [PROJECT_DIR]`. The example's
tests check that the shipped file is what this script writes.
"""

from __future__ import annotations

import json
import sys
from pathlib import Path

SPACING_CM = 400.0

# (C label, camera category, property settings, cameras generated), in the order the level lists them.
CARRIERS = (
    ("C1", 0, {"SurfaceSamples": 4}, 24),  # a box, 4 pinholes on each of its 6 faces
    ("C2", 4, {"SurfaceSamples": 4, "BoxSizeMeters": {"X": 2.0, "Y": 1.5, "Z": 1.0}}, 24),
    ("C3", 5, {"SurfaceSamples": 40}, 40),
    ("C4", 6, {"SurfaceSamples": 1, "CameraOutward": False, "CameraInward": True}, 6),
    ("C5", 8, {"SurfaceSamples": 12, "BoxSizeMeters": {"X": 3.0, "Y": 2.0, "Z": 2.0}}, 12),
    ("C6", 9, {"SurfaceSamples": 5}, 5),
    ("C7", 7, {"SurfaceSamples": 6, "PanoramaWidth": 1024}, 6),
    ("C8", 11, {"VolumeSamples": 27, "PanoramaWidth": 1024}, 27),
)


def vector(x: float, y: float, z: float) -> dict:
    return {"X": x, "Y": y, "Z": z}


def carrier_location(index: int) -> tuple:
    """Row 0 (C1 to C4) at X = 0, row 1 (C5 to C8) behind it, each row centred on Y = 0, 1 m above the floor."""
    row, column = divmod(index, 4)
    return (row * SPACING_CM, (column - 1.5) * SPACING_CM, 100.0)


def carrier_actor(index: int, label: str, category: int, settings: dict) -> dict:
    return {
        "name": f"Carrier_{label}",
        "class": "TarvixInspectorCrop",
        "root": "CropFrame",
        "properties": {"ActorLabel": f"Carrier_{label}", "CarrierId": f"Carrier_{label}",
                       "CameraCategory": category, **settings},
        "components": [{"name": "CropFrame", "class": "SceneComponent", "parent": None,
                        "properties": {"RelativeLocation": vector(*carrier_location(index))}}],
    }


SPAWN_MACHINE_LOCATION = (-400.0, 0.0, 100.0)


def level() -> dict:
    floor = {
        "name": "Floor",
        "class": "StaticMeshActor",
        "root": "StaticMeshComponent0",
        "properties": {"ActorLabel": "Floor"},
        "components": [{"name": "StaticMeshComponent0", "class": "StaticMeshComponent", "parent": None,
                        "properties": {"StaticMesh": "/Game/Meshes/SM_Plane.SM_Plane",
                                       "OverrideMaterials": ["/Game/Materials/M_Floor.M_Floor"],
                                       "RelativeLocation": vector(200.0, 0.0, 0.0),
                                       "RelativeScale3D": vector(16.0, 20.0, 1.0)}}],
    }
    marker = {
        "name": "SpawnMachine",
        "class": "TarvixSpawnMachine",
        "root": "PlacementFrame",
        "properties": {"ActorLabel": "Tarvix_Inspector_SpawnMachine"},
        "components": [{"name": "PlacementFrame", "class": "TarvixSpawnControls", "parent": None,
                        "properties": {"RelativeLocation": vector(*SPAWN_MACHINE_LOCATION)}}],
    }
    carriers = [carrier_actor(i, label, category, settings)
                for i, (label, category, settings, _) in enumerate(CARRIERS)]
    return {"format": "tarvix.level", "version": 1, "actors": [floor, *carriers, marker]}


def files() -> dict:
    """Every file this script writes, by its path under the project."""
    return {Path("Content/Maps/Rig.level.json"): level()}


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
