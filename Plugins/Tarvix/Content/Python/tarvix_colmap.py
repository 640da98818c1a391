"""COLMAP's text model for calibrated views: cameras.txt, images.txt and points3D.txt as COLMAP documents them,
written from the bridge's calibration answers. Pure: no editor needed.

Frames. The editor's world is left-handed (X forward, Y right, Z up) in centimetres. The model's world is that
frame with Y negated (right-handed: x forward, y left, z up), still in centimetres: the frame in which the bridge
reports its world-to-camera rotation `r_w2c` (rows: the view's right, down and forward axes). A camera looks along
its +z with x to the right and y down, which is COLMAP's camera frame, so a world point X maps to the camera point
R X + t with R = r_w2c and t = -R C, C the view's mirrored location. The pixel frame is the intrinsics' own:
origin at the top-left corner of the image, a pixel's centre at (u + 0.5, v + 0.5), as COLMAP defines it.
"""

from __future__ import annotations

import math
import os
import re
from dataclasses import dataclass, field
from typing import Dict, Iterable, List, Sequence, Tuple

WORLD_FRAME = "WORLD_UE_MIRRORED_Y_RIGHT_HANDED_Z_UP_CENTIMETERS"
"""The name of the exported model's world frame."""


@dataclass(frozen=True)
class View:
    """One calibrated image: its file name, size, pinhole intrinsics and world-to-camera pose."""

    name: str
    width: int
    height: int
    fx: float
    fy: float
    cx: float
    cy: float
    r_w2c: Tuple[Tuple[float, float, float], ...]
    location_cm: Tuple[float, float, float]  # in the editor's frame (not mirrored), as the bridge reports it

    @staticmethod
    def from_calibration(name: str, camera: Dict, pose: Dict) -> "View":
        """A view from an intrinsics answer (fx, fy, cx, cy, width, height) and a pose answer (r_w2c,
        location_cm); one answer may carry both."""
        return View(name=name, width=int(camera["width"]), height=int(camera["height"]),
                    fx=float(camera["fx"]), fy=float(camera["fy"]), cx=float(camera["cx"]), cy=float(camera["cy"]),
                    r_w2c=tuple(_triple(row) for row in pose["r_w2c"]),
                    location_cm=_triple(pose["location_cm"]))

    def translation(self) -> Tuple[float, float, float]:
        """t = -R C, with C the location in the mirrored frame."""
        c = mirror(self.location_cm)
        r = self.r_w2c
        return _triple(-(r[i][0] * c[0] + r[i][1] * c[1] + r[i][2] * c[2]) for i in range(3))

    def project(self, point_cm: Sequence[float]) -> Tuple[float, float, float]:
        """Where the model puts an editor-frame point: (u, v) in pixels from the top-left corner, and the depth."""
        p = mirror(point_cm)
        t = self.translation()
        x, y, z = (sum(self.r_w2c[i][k] * p[k] for k in range(3)) + t[i] for i in range(3))
        return self.fx * x / z + self.cx, self.fy * y / z + self.cy, z


def _triple(values: Iterable[float]) -> Tuple[float, float, float]:
    """Three numbers as floats; any other count is an error."""
    x, y, z = (float(v) for v in values)
    return x, y, z


def mirror(point: Sequence[float]) -> Tuple[float, float, float]:
    """An editor-frame point in the model's frame (Y negated)."""
    return float(point[0]), -float(point[1]), float(point[2])


def quaternion_from_rotation(r: Sequence[Sequence[float]]) -> Tuple[float, float, float, float]:
    """The unit quaternion (w, x, y, z) of a proper rotation matrix, with w >= 0."""
    trace = r[0][0] + r[1][1] + r[2][2]
    if trace > 0:
        s = 2.0 * math.sqrt(1.0 + trace)
        w, x, y, z = 0.25 * s, (r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s
    elif r[0][0] > r[1][1] and r[0][0] > r[2][2]:
        s = 2.0 * math.sqrt(1.0 + r[0][0] - r[1][1] - r[2][2])
        w, x, y, z = (r[2][1] - r[1][2]) / s, 0.25 * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s
    elif r[1][1] > r[2][2]:
        s = 2.0 * math.sqrt(1.0 + r[1][1] - r[0][0] - r[2][2])
        w, x, y, z = (r[0][2] - r[2][0]) / s, (r[0][1] + r[1][0]) / s, 0.25 * s, (r[1][2] + r[2][1]) / s
    else:
        s = 2.0 * math.sqrt(1.0 + r[2][2] - r[0][0] - r[1][1])
        w, x, y, z = (r[1][0] - r[0][1]) / s, (r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25 * s
    norm = math.sqrt(w * w + x * x + y * y + z * z)
    sign = -1.0 if w < 0 else 1.0
    return sign * w / norm, sign * x / norm, sign * y / norm, sign * z / norm


def file_safe_name(label: str) -> str:
    """An actor label as a file name stem: letters, digits, '-', '_' and '.' kept, every other run (spaces
    included) turned into one '_'; never empty, never starting with a dot."""
    stem = re.sub(r"[^A-Za-z0-9._-]+", "_", label).strip("._")
    return stem or "view"


def unique_image_names(entries: Iterable[Tuple[str, int]]) -> List[str]:
    """File names "<stem>.png" for (actor label, index of the view on its actor) pairs: the second view of an
    actor gets "_2" and so on, and a name already taken gets the next free number."""
    taken = set()
    names = []
    for label, index in entries:
        stem = file_safe_name(label) + (f"_{index + 1}" if index else "")
        name, number = f"{stem}.png", 2
        while name.lower() in taken:
            name = f"{stem}_{number}.png"
            number += 1
        taken.add(name.lower())
        names.append(name)
    return names


def _number(value: float) -> str:
    return repr(float(value))


@dataclass
class Model:
    """The views of one export, numbered 1..N in sorted file-name order (camera id = image id)."""

    views: List[View] = field(default_factory=list)

    def ordered(self) -> List[View]:
        return sorted(self.views, key=lambda view: view.name)

    def cameras_txt(self) -> str:
        views = self.ordered()
        lines = ["# Camera list with one line of data per camera:",
                 "#   CAMERA_ID, MODEL, WIDTH, HEIGHT, PARAMS[]",
                 f"# Number of cameras: {len(views)}"]
        for number, view in enumerate(views, 1):
            params = " ".join(_number(v) for v in (view.fx, view.fy, view.cx, view.cy))
            lines.append(f"{number} PINHOLE {view.width} {view.height} {params}")
        return "\n".join(lines) + "\n"

    def images_txt(self) -> str:
        views = self.ordered()
        lines = ["# Image list with two lines of data per image:",
                 "#   IMAGE_ID, QW, QX, QY, QZ, TX, TY, TZ, CAMERA_ID, NAME",
                 "#   POINTS2D[] as (X, Y, POINT3D_ID)",
                 f"# Number of images: {len(views)}, mean observations per image: 0"]
        for number, view in enumerate(views, 1):
            q = quaternion_from_rotation(view.r_w2c)
            t = view.translation()
            pose = " ".join(_number(v) for v in (*q, *t))
            lines.append(f"{number} {pose} {number} {view.name}")
            lines.append("")  # no keypoints
        return "\n".join(lines) + "\n"

    def write(self, sparse_dir: str) -> List[str]:
        """Writes cameras.txt, images.txt and an empty points3D.txt into sparse_dir; returns the paths."""
        os.makedirs(sparse_dir, exist_ok=True)
        written = []
        for name, text in (("cameras.txt", self.cameras_txt()), ("images.txt", self.images_txt()),
                           ("points3D.txt", "")):
            path = os.path.join(sparse_dir, name)
            with open(path, "w", encoding="utf-8", newline="\n") as handle:
                handle.write(text)
            written.append(path)
        return written


MATCH_IDS_SCRIPT_NAME = "match_database_ids.py"

MATCH_IDS_SCRIPT = '''"""Renumbers the model in sparse/0 to the image and camera ids a COLMAP feature database gave the same images
(matched by image name), and sets the database's cameras to the model's PINHOLE intrinsics, so that the
point triangulator reads both consistently.

    python3 match_database_ids.py database.db sparse/0
"""

import sqlite3
import struct
import sys
from pathlib import Path

PINHOLE = 1


def main(database, model):
    model = Path(model)
    cameras = {}
    for line in (model / "cameras.txt").read_text().splitlines():
        if line and not line.startswith("#"):
            camera_id, _, width, height, *params = line.split()
            cameras[camera_id] = (int(width), int(height), [float(p) for p in params])
    lines = (model / "images.txt").read_text().splitlines()
    connection = sqlite3.connect(database)
    by_name = {name: (image_id, camera_id)
               for image_id, name, camera_id in connection.execute("SELECT image_id, name, camera_id FROM images")}
    out_images, out_cameras = [], []
    index = 0
    while index < len(lines):
        line = lines[index]
        if not line or line.startswith("#"):
            out_images.append(line)
            index += 1
            continue
        fields = line.split()
        name = " ".join(fields[9:])
        if name not in by_name:
            sys.exit(f"{name} is not in {database}: run the feature extractor on the images folder first")
        image_id, camera_id = by_name[name]
        width, height, params = cameras[fields[8]]
        out_images.append(" ".join([str(image_id), *fields[1:8], str(camera_id), name]))
        out_images.append(lines[index + 1] if index + 1 < len(lines) else "")
        out_cameras.append(f"{camera_id} PINHOLE {width} {height} " + " ".join(repr(p) for p in params))
        connection.execute("UPDATE cameras SET model = ?, width = ?, height = ?, params = ?, prior_focal_length = 1 "
                           "WHERE camera_id = ?", (PINHOLE, width, height, struct.pack("<4d", *params), camera_id))
        index += 2
    connection.commit()
    connection.close()
    (model / "images.txt").write_text("\\n".join(out_images) + "\\n")
    header = "# Camera list with one line of data per camera:\\n#   CAMERA_ID, MODEL, WIDTH, HEIGHT, PARAMS[]\\n"
    (model / "cameras.txt").write_text(header + "\\n".join(sorted(out_cameras, key=lambda l: int(l.split()[0]))) + "\\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
'''
"""A script the export ships beside its model: it renumbers the model to a feature database's ids by image name
(the multi-threaded feature extractor does not number images in file-name order)."""


def readme(level: str, views: Sequence[View], skipped: Sequence[Dict]) -> str:
    """The export folder's README: what was exported, the frames and units, and the steps of triangulating a
    sparse model from these known poses."""
    lines = [
        "# Calibrated views of " + level,
        "",
        f"{len(views)} images in `images/`, one PINHOLE camera each, in COLMAP's text model under `sparse/0/`",
        "(`cameras.txt`, `images.txt`, an empty `points3D.txt`). Images are numbered 1..N in file-name order; camera",
        "id = image id.",
        "",
        "## Frames and units",
        "",
        f"- World frame `{WORLD_FRAME}`: the editor's world (X forward, Y right, Z up, left-handed, centimetres)",
        "  with Y negated, which makes it right-handed. Positions are in centimetres.",
        "- Cameras look along their +z, x to the right, y down (COLMAP's camera frame): a world point X is at",
        "  R X + t in the camera, R from the quaternion QW QX QY QZ and t = (TX, TY, TZ).",
        "- Pixels: origin at the top-left corner of the image, the centre of pixel (u, v) at (u + 0.5, v + 0.5).",
        "",
        "## Triangulating from the known poses",
        "",
        "1. Extract features from the images into a new database:",
        "   `colmap feature_extractor --database_path database.db --image_path images --ImageReader.camera_model PINHOLE`",
        "2. The extractor numbers images in the order its threads finish, not by file name: renumber the model to the",
        "   database's ids, matched by image name, and give the database the model's intrinsics:",
        f"   `python3 {MATCH_IDS_SCRIPT_NAME} database.db sparse/0`",
        "3. Match the features: `colmap exhaustive_matcher --database_path database.db`",
        "4. Triangulate points with the poses held fixed:",
        "   `mkdir -p sparse/triangulated && colmap point_triangulator --database_path database.db --image_path images"
        " --input_path sparse/0 --output_path sparse/triangulated`",
        "",
    ]
    if skipped:
        lines += ["## Not exported", ""]
        lines += [f"- {entry['component']}: {entry['reason']}" for entry in skipped]
        lines.append("")
    return "\n".join(lines)
