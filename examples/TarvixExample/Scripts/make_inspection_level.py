"""Writes Content/Maps/Inspection.level.json: one component of each kind the Mesh Inspector snapshots.

- "Crate": a static mesh (SM_Cube);
- "Fence": an instanced static mesh of four posts (SM_Cylinder), one of them mirrored;
- "Arm": a skinned mesh (SK_Arm) posed away from its reference pose (elbow and wrist turned);
- "Terrain": a Landscape of one 7-quad component, a hill with a 2 x 2 hole painted near its top;
- World Partition: a container with two actors left unloaded (their regions are unknown) and one loaded.

The file is plain data, so this script needs no editor: `python3 make_inspection_level.py [PROJECT_DIR]`.
The example's tests check that the shipped file is what this script writes.
"""

from __future__ import annotations

import json
import sys
from pathlib import Path

LEVEL = "/Game/Maps/Inspection.Inspection:PersistentLevel"
QUADS = 7


def vector(x: float, y: float, z: float) -> dict:
    return {"X": x, "Y": y, "Z": z}


def transform(location=(0, 0, 0), scale=(1, 1, 1)) -> dict:
    return {
        "Rotation": {"X": 0.0, "Y": 0.0, "Z": 0.0, "W": 1.0},
        "Translation": vector(*location),
        "Scale3D": vector(*scale),
    }


def static_mesh_actor(name: str, label: str, mesh: str, location, scale=(1, 1, 1)) -> dict:
    return {
        "name": name,
        "class": "StaticMeshActor",
        "root": "StaticMeshComponent0",
        "properties": {"ActorLabel": label},
        "components": [{
            "name": "StaticMeshComponent0",
            "class": "StaticMeshComponent",
            "parent": None,
            "properties": {
                "StaticMesh": f"/Game/Meshes/{mesh}.{mesh}",
                "RelativeLocation": vector(*location),
                "RelativeScale3D": vector(*scale),
            },
        }],
    }


def hill_heights() -> list[int]:
    """A pyramid-shaped hill: 32768 is height zero, 128 steps make one unit (a metre at scale 100)."""
    heights = []
    for y in range(QUADS + 1):
        for x in range(QUADS + 1):
            distance = abs(2 * x - QUADS) + abs(2 * y - QUADS)
            heights.append(32768 + 96 * max(0, QUADS - distance))
    return heights


def holes() -> list[int]:
    """255 marks a hole: quads (1, 1) to (2, 2), on the hill's flank."""
    return [255 if 1 <= x <= 2 and 1 <= y <= 2 else 0 for y in range(QUADS) for x in range(QUADS)]


def level() -> dict:
    terrain_component = f"{LEVEL}.Terrain.Piece"
    actors = [
        static_mesh_actor("StaticMeshActor_0", "Crate", "SM_Cube", (-300, 0, 50)),
        {
            "name": "Fence",
            "class": "Actor",
            "root": "Posts",
            "properties": {"ActorLabel": "Fence"},
            "components": [{
                "name": "Posts",
                "class": "InstancedStaticMeshComponent",
                "parent": None,
                "properties": {
                    "StaticMesh": "/Game/Meshes/SM_Cylinder.SM_Cylinder",
                    "RelativeLocation": vector(0, -400, 0),
                    "PerInstanceSMData": [
                        {"Transform": transform((-150, 0, 50), (0.3, 0.3, 1))},
                        {"Transform": transform((-50, 0, 50), (0.3, 0.3, 1))},
                        {"Transform": transform((50, 0, 50), (-0.3, 0.3, 1))},
                        {"Transform": transform((150, 0, 50), (0.3, 0.3, 1))},
                    ],
                },
            }],
        },
        {
            "name": "SkeletalMeshActor_0",
            "class": "SkeletalMeshActor",
            "root": "SkeletalMeshComponent0",
            "properties": {"ActorLabel": "Arm"},
            "components": [{
                "name": "SkeletalMeshComponent0",
                "class": "SkeletalMeshComponent",
                "parent": None,
                "properties": {
                    "SkinnedAsset": "/Game/Meshes/SK_Arm.SK_Arm",
                    "RelativeLocation": vector(300, 0, 0),
                    "BoneRotations": {
                        "Elbow": {"Pitch": 0.0, "Yaw": 0.0, "Roll": 60.0},
                        "Wrist": {"Pitch": 0.0, "Yaw": 30.0, "Roll": 0.0},
                    },
                },
            }],
        },
        {
            "name": "Terrain",
            "class": "Landscape",
            "root": "RootComponent0",
            "properties": {
                "ActorLabel": "Terrain",
                "LandscapeComponents": [terrain_component],
                "LandscapeMaterial": "/Game/Materials/M_Opaque.M_Opaque",
                "LandscapeHoleMaterial": "/Game/Materials/M_Masked.M_Masked",
            },
            "components": [
                {
                    "name": "RootComponent0",
                    "class": "SceneComponent",
                    "parent": None,
                    "properties": {"RelativeLocation": vector(-350, 300, 0), "RelativeScale3D": vector(100, 100, 100)},
                },
                {
                    "name": "Piece",
                    "class": "LandscapeComponent",
                    "parent": "RootComponent0",
                    "properties": {
                        "ComponentSizeQuads": QUADS,
                        "HeightData": hill_heights(),
                        "VisibilityData": holes(),
                        "MaterialInstances": [f"{terrain_component}.Ground"],
                        "OverrideHoleMaterial": "/Game/Materials/M_Masked.M_Masked",
                    },
                    "subobjects": [{
                        "name": "Ground",
                        "class": "MaterialInstanceConstant",
                        "properties": {"Parent": "/Game/Materials/M_Opaque.M_Opaque"},
                    }],
                },
            ],
        },
    ]
    far_away = [
        ("FarTower", (5000, 0, 0), (400, 400, 2000)),
        ("FarHall", (0, 6000, 0), (1500, 800, 600)),
    ]
    descriptors = []
    for name, (x, y, z), (sx, sy, sz) in far_away:
        actor = static_mesh_actor(name, name, "SM_Cube", (x, y, z + sz / 2), (sx / 100, sy / 100, sz / 100))
        descriptors.append({
            "actor": actor,
            "bounds": {"min": vector(x - sx / 2, y - sy / 2, z), "max": vector(x + sx / 2, y + sy / 2, z + sz)},
            "loaded": False,
        })
    near = static_mesh_actor("NearShed", "NearShed", "SM_Cube", (0, 400, 50))
    descriptors.append({
        "actor": near,
        "bounds": {"min": vector(-50, 350, 0), "max": vector(50, 450, 100)},
        "loaded": True,
    })
    return {
        "format": "tarvix.level",
        "version": 1,
        "actors": actors,
        "world_partition": {"containers": [{"name": "MainGrid", "actors": descriptors}]},
    }


def main(argv: list[str]) -> int:
    project = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    out = project / "Content" / "Maps" / "Inspection.level.json"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(level(), indent=2) + "\n", encoding="utf-8")
    print(f"Wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
