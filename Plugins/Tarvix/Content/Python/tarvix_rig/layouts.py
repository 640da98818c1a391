"""Where a carrier's cameras stand, as pure functions of counts and sizes (carrier-local, centimetres).

Balanced layers and rows: n cameras are split into L layers, L the smallest whole number with L^3 >= n; the
layers' counts differ by at most one (the lower layers take the extra cameras); each layer of m cameras is split
the same way into R rows, R the smallest with R^2 >= m, and each row spreads its cameras evenly. Every camera sits
at the centre of its cell, so the layout depends on the count alone, never on the box's size.
"""

from __future__ import annotations

from typing import Tuple, Union

import numpy as np


def smallest_root(n: np.ndarray, power: int) -> np.ndarray:
    """The smallest whole r >= 0 with r ** power >= n, exactly (no rounding error for perfect powers)."""
    n = np.asarray(n, dtype=np.int64)
    r = np.ceil(np.power(n.astype(float), 1.0 / power)).astype(np.int64)
    r = np.where((r - 1) ** power >= n, r - 1, r)
    return np.where(r ** power < n, r + 1, r)


def balanced_split(n: int, parts: int) -> np.ndarray:
    """n split into `parts` counts that differ by at most one, the larger first."""
    counts = np.full(parts, n // parts, dtype=np.int64)
    counts[: n % parts] += 1
    return counts


def plane_grid(n: int) -> np.ndarray:
    """n points in balanced rows over the unit square, as (u, v) in [-0.5, 0.5]; rows step along v."""
    if n <= 0:
        return np.zeros((0, 2))
    rows = int(smallest_root(np.array(n), 2))
    counts = balanced_split(n, rows)
    row = np.repeat(np.arange(rows, dtype=np.int64), counts)
    starts = np.concatenate([[0], np.cumsum(counts)[:-1]])
    column = np.arange(n, dtype=np.int64) - starts[row]
    return np.stack([_centred(column, counts[row]), _centred(row, np.int64(rows))], axis=1)


def _centred(index: np.ndarray, count: Union[np.ndarray, np.integer]) -> np.ndarray:
    """The cell centre of index among count equal cells of [-0.5, 0.5]."""
    return (index + 0.5) / np.maximum(count, 1) - 0.5


def volume_grid(n: int) -> np.ndarray:
    """Exactly n points in balanced layers and rows through the unit cube, as normalised (x, y, z) in
    [-0.5, 0.5]; layers step along z, rows along y, cameras along x, in that order (camera 1 is the lowest)."""
    if n <= 0:
        return np.zeros((0, 3))
    layers = int(smallest_root(np.array(n), 3))
    sizes = balanced_split(n, layers)
    # The layers hold one of two counts, and layers of one count share their layout: lay each out once.
    parts = []
    for count in np.unique(sizes)[::-1]:
        plane = plane_grid(int(count))
        which = np.flatnonzero(sizes == count)
        part = np.empty((len(which), len(plane), 3))
        part[:, :, :2] = plane
        part[:, :, 2] = _centred(which, np.int64(layers))[:, np.newaxis]
        parts.append(part.reshape(-1, 3))
    return np.concatenate(parts)


# --- the box surface -----------------------------------------------------------------------------------------

# Per face (+X, -X, +Y, -Y, +Z, -Z): the normal's axis and sign, and the face's (u, v) axes.
FACE_AXES = ((0, 1.0, 1, 2), (0, -1.0, 1, 2), (1, 1.0, 0, 2), (1, -1.0, 0, 2), (2, 1.0, 0, 1), (2, -1.0, 0, 1))


def face_points(face: int, n: int, half: np.ndarray) -> np.ndarray:
    """n points in balanced rows over one face of the box of half-extents `half`."""
    axis, sign, u_axis, v_axis = FACE_AXES[face]
    uv = plane_grid(n)
    points = np.zeros((len(uv), 3))
    points[:, axis] = sign * half[axis]
    points[:, u_axis] = uv[:, 0] * 2.0 * half[u_axis]
    points[:, v_axis] = uv[:, 1] * 2.0 * half[v_axis]
    return points


def bevelled(points: np.ndarray, face: int, half: np.ndarray, radius: float, steps: int):
    """Face points moved onto the box whose edges are rounded with `radius`, and their normals.

    A point within `radius` of a face's edge lies over the rounding: it goes to the arc at the angle its distance
    into that band gives (0 at the band's inner edge, 90 degrees at the box's edge), so the points stay in order;
    its camera turns in `steps` equal steps from the face's direction to the next face's (one step is a 45 degree
    chamfer). Elsewhere a point keeps its place and the face's normal.
    """
    axis, sign, u_axis, v_axis = FACE_AXES[face]
    normal = np.zeros(3)
    normal[axis] = sign
    if radius <= 0 or len(points) == 0:
        return points, np.tile(normal, (len(points), 1))
    inner = np.maximum(half - radius, 0.0)
    step = 90.0 / steps

    def band(values, limit):
        over = np.clip(np.abs(values) - limit, 0.0, radius)
        angle = over / radius * 90.0
        stepped = np.where(over > 0, (np.minimum(np.floor(angle / step), steps - 1) + 0.5) * step, 0.0)
        return np.radians(angle), np.radians(stepped), np.where(values < 0, -1.0, 1.0)

    au, su, sgn_u = band(points[:, u_axis], inner[u_axis])
    av, sv, sgn_v = band(points[:, v_axis], inner[v_axis])

    def direction(a_u, a_v):
        d = np.zeros((len(points), 3))
        d[:, axis] = sign * np.cos(a_u) * np.cos(a_v)
        d[:, u_axis] = sgn_u * np.sin(a_u) * np.cos(a_v)
        d[:, v_axis] = sgn_v * np.sin(a_v)
        return d

    centre = points.copy()
    centre[:, axis] = sign * inner[axis]
    centre[:, u_axis] = np.clip(points[:, u_axis], -inner[u_axis], inner[u_axis])
    centre[:, v_axis] = np.clip(points[:, v_axis], -inner[v_axis], inner[v_axis])
    return centre + radius * direction(au, av), direction(su, sv)


# --- the sphere, the ring and the line ---------------------------------------------------------------------------

GOLDEN_FRACTION = (np.sqrt(5.0) - 1.0) / 2.0


def sphere_points(n: int, radius: float, azimuth_from: float, azimuth_span: float, elevation_min: float,
                  elevation_max: float) -> np.ndarray:
    """n points spread evenly by area over the part of the sphere inside the limits (degrees), from the lowest
    elevation up: heights equally spaced in sin(elevation), azimuths stepping by the golden fraction of the span."""
    if n <= 0:
        return np.zeros((0, 3))
    i = np.arange(n, dtype=float)
    low, high = np.sin(np.radians(elevation_min)), np.sin(np.radians(elevation_max))
    z = low + (i + 0.5) / n * (high - low)
    azimuth = np.radians(azimuth_from + np.mod(i * GOLDEN_FRACTION, 1.0) * azimuth_span)
    ring = np.sqrt(np.clip(1.0 - z * z, 0.0, 1.0))
    return radius * np.stack([ring * np.cos(azimuth), -ring * np.sin(azimuth), z], axis=1)


def ring_angles(n: int, centre: float, span: float) -> np.ndarray:
    """The guide path's angles (degrees) for n cameras: a closed ring from the centre at span >= 360, else an arc
    whose first and last cameras sit on the sector's ends (one camera: the centre)."""
    i = np.arange(n, dtype=float)
    if span >= 360.0:
        return centre + i * 360.0 / n
    if n == 1:
        return np.array([centre], dtype=float)
    return centre - span / 2.0 + i * span / (n - 1)


def ring_points(angles_deg: np.ndarray, half_x: float, half_y: float):
    """Points (cos a * X, -sin a * Y, 0) of the guide path and their outward normals in the ring's plane."""
    a = np.radians(angles_deg)
    points = np.stack([np.cos(a) * half_x, -np.sin(a) * half_y, np.zeros(len(a))], axis=1)
    if half_x > 0 and half_y > 0:
        normals = np.stack([np.cos(a) / half_x, -np.sin(a) / half_y, np.zeros(len(a))], axis=1)
    else:
        normals = np.stack([np.cos(a), -np.sin(a), np.zeros(len(a))], axis=1)
    return points, normals / np.linalg.norm(normals, axis=1, keepdims=True)


def line_points(n: int, half_x: float) -> np.ndarray:
    """n points evenly from (-X, 0, 0) to (X, 0, 0), ends included (one point: the centre)."""
    if n == 1:
        return np.zeros((1, 3))
    x = np.linspace(-half_x, half_x, n)
    return np.stack([x, np.zeros(n), np.zeros(n)], axis=1)


def in_limits(azimuth: np.ndarray, elevation: np.ndarray, horizontal: np.ndarray, centre: float, span: float,
              elevation_min: float, elevation_max: float) -> np.ndarray:
    """Which points lie inside the sector (span >= 360: all around) and the elevation band. A point on the axis
    has no azimuth and belongs to every sector."""
    tolerance = 1e-9
    if span >= 360.0:
        in_sector = np.ones(len(azimuth), dtype=bool)
    else:
        offset = np.mod(azimuth - centre + 180.0, 360.0) - 180.0
        in_sector = (np.abs(offset) <= span / 2.0 + tolerance) | (horizontal <= 1e-9)
    return in_sector & (elevation >= elevation_min - tolerance) & (elevation <= elevation_max + tolerance)
