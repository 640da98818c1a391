"""Draws the pictures of docs/camera-rigs.md from tarvix_rig itself, so they show what the code generates.

    /usr/bin/python3 docs/camera-rigs/make_pictures.py [OUT_DIR]     (default: this folder)

Each picture shows a carrier from above (X to the right, Y down the page, as the editor's top view) and from the
side (X to the right, Z up): its outline in green, each pinhole camera as a dot with a stroke along its view, each
panorama as a ring. Prints one line per file written.
"""

import math
import sys
from dataclasses import replace
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "Plugins" / "Tarvix" / "Content" / "Python"))

from tarvix_rig import CarrierSettings, generate  # noqa: E402
from tarvix_rig.generate import half_extents  # noqa: E402

PANEL = 260  # pixels per view
MARGIN = 20
OUTLINE = "#40dcb4"
CAMERA = "#2b59c3"
OVERRIDE = "#d9480f"

PICTURES = {
    "c2-box": ("C2: box faces, 9 per face, outward", dict(camera_category=4)),
    "c3-sphere": ("C3: sphere, 40 samples, outward", dict(camera_category=5, surface_samples=40)),
    "c4-aimed": ("C4: box faces aimed at the centre, inward", dict(camera_category=6, surface_samples=4,
                                                                  camera_outward=False, camera_inward=True)),
    "c5-arc": ("C5: arc of 12 over 270 degrees", dict(camera_category=8, surface_samples=12, azimuth_span_deg=270.0,
                                                       box_size_meters=(4.0, 2.0, 1.0))),
    "c6-line": ("C6: line of 5, looking along local Y", dict(camera_category=9, surface_samples=5,
                                                             box_size_meters=(4.0, 1.0, 1.0))),
    "c7-plane": ("C7: 7 panoramas in balanced rows", dict(camera_category=7, surface_samples=7,
                                                          box_size_meters=(4.0, 2.0, 1.0))),
    "c8-volume": ("C8: 27 panoramas, camera 14 moved", dict(camera_category=11,
                                                            camera_position_overrides={14: (0.3, -0.3, 0.2)})),
    "bevel": ("C2 with a 0.5 m bevel in 3 steps, 25 per face", dict(camera_category=4, surface_samples=25,
                                                                   bevel_meters=0.5, bevel_steps=3)),
    "limits": ("C2 within azimuth 0 +/- 90 and elevation 0 to 90", dict(camera_category=4, azimuth_span_deg=180.0,
                                                                       elevation_min_deg=0.0)),
}


def look_vectors(rotation):
    p, y = np.radians(rotation[:, 0]), np.radians(rotation[:, 1])
    return np.stack([np.cos(p) * np.cos(y), np.cos(p) * np.sin(y), np.sin(p)], axis=1)


def picture(title, settings):
    cameras = generate(settings)
    half = half_extents(settings, cameras.category)
    sphere = cameras.category.sphere if cameras.category.sphere is not None else settings.sphere
    reach = max(float(half.max()), settings.radius_meters * 100.0 if sphere else 0.0) * 1.45 + 1.0
    scale = (PANEL / 2 - MARGIN) / reach
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{2 * PANEL}" height="{PANEL + 30}" '
             f'viewBox="0 0 {2 * PANEL} {PANEL + 30}" font-family="sans-serif" font-size="13">',
             f'<rect width="100%" height="100%" fill="white"/>',
             f'<text x="{MARGIN}" y="20">{title} ({len(cameras)} cameras)</text>']
    overridden = set(settings.camera_position_overrides)
    for view, (a, b, flip, name) in enumerate(((0, 1, 1, "top: X right, Y down"), (0, 2, -1, "side: X right, Z up"))):
        cx, cy = view * PANEL + PANEL / 2, 30 + PANEL / 2

        def at(u, v):
            return cx + u * scale, cy + flip * v * scale

        parts.append(f'<text x="{view * PANEL + MARGIN}" y="{PANEL + 24}" fill="#666">{name}</text>')
        rule = cameras.category.rule.value
        if sphere:
            r = settings.radius_meters * 100.0 * scale
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="{r:.1f}" fill="none" stroke="{OUTLINE}" stroke-width="2"/>')
        elif rule == "ring" and view == 0:
            path = np.radians(np.linspace(0, 360, 65))
            points = " ".join("%.1f,%.1f" % at(math.cos(t) * half[0], -math.sin(t) * half[1]) for t in path)
            parts.append(f'<polyline points="{points}" fill="none" stroke="{OUTLINE}" stroke-width="1" '
                         f'stroke-dasharray="4 3"/>')
        else:
            x0, y0 = at(-half[a], half[b] if flip < 0 else -half[b])
            parts.append(f'<rect x="{x0:.1f}" y="{y0:.1f}" width="{2 * half[a] * scale:.1f}" '
                         f'height="{2 * half[b] * scale:.1f}" fill="none" stroke="{OUTLINE}" stroke-width="2"/>')
        looks = look_vectors(cameras.rotation)
        for index, place, look in zip(cameras.index, cameras.location, looks):
            x, y = at(place[a], place[b])
            colour = OVERRIDE if index in overridden else CAMERA
            if cameras.panoramic:
                parts.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="5" fill="none" stroke="{colour}" '
                             f'stroke-width="2"/>')
            else:
                x1, y1 = at(place[a] + look[a] * reach * 0.18, place[b] + look[b] * reach * 0.18)
                parts.append(f'<line x1="{x:.1f}" y1="{y:.1f}" x2="{x1:.1f}" y2="{y1:.1f}" stroke="{colour}" '
                             f'stroke-width="1.5"/>')
                parts.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="2.5" fill="{colour}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main(out_dir):
    out = Path(out_dir)
    out.mkdir(parents=True, exist_ok=True)
    for stem, (title, changes) in PICTURES.items():
        path = out / f"{stem}.svg"
        path.write_text(picture(title, replace(CarrierSettings(carrier_id=stem), **changes)), encoding="utf-8")
        print("wrote", path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent)
