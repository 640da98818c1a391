"""Writes Content/Scans/YardScan.ply: a LiDAR scan of the capture yard's floor and walls as the points of an ASCII
PLY file (centimetres, the editor's frame, with colours), for the Points example to import and pin to the world
origin. The scan sits where the yard is, away from its own centre, so importing re-centres it and pinning puts it
back.

The file is plain data, so this script needs no editor: `python3 make_point_scan.py [PROJECT_DIR]`. The example's
tests check that the shipped file is what this script writes.
"""

from __future__ import annotations

import random
import sys
from pathlib import Path

SCAN_FILE = Path("Content/Scans/YardScan.ply")
HALF, HEIGHT = 590.0, 300.0
"""The yard's inner half width and its walls' height, in centimetres."""


def scan_points(count: int = 3000, seed: int = 11):
    """Points on the floor (grey) and the four walls (their colours), in a fixed order."""
    rng = random.Random(seed)
    walls = [((1, 0), (190, 30, 25)), ((-1, 0), (25, 55, 190)), ((0, 1), (30, 150, 45)), ((0, -1), (215, 185, 25))]
    points = []
    for i in range(count):
        if i % 2 == 0:
            points.append((rng.uniform(-HALF, HALF), rng.uniform(-HALF, HALF), 0.0, (115, 115, 107)))
            continue
        (nx, ny), color = walls[(i // 2) % 4]
        along, up = rng.uniform(-HALF, HALF), rng.uniform(0.0, HEIGHT)
        x, y = (nx * HALF, along) if nx else (along, ny * HALF)
        points.append((x, y, up, color))
    return points


def ply_text(points) -> str:
    header = ["ply", "format ascii 1.0", "comment Tarvix example: a scan of the capture yard, centimetres",
              f"element vertex {len(points)}", "property float x", "property float y", "property float z",
              "property uchar red", "property uchar green", "property uchar blue", "end_header"]
    rows = [f"{x:.2f} {y:.2f} {z:.2f} {r} {g} {b}" for x, y, z, (r, g, b) in points]
    return "\n".join(header + rows) + "\n"


def main(argv) -> None:
    project = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[1]
    path = project / SCAN_FILE
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(ply_text(scan_points()), encoding="ascii", newline="\n")
    print(f"wrote {path}")


if __name__ == "__main__":
    main(sys.argv)
