"""Rotations in the editor's frame (left-handed, X forward, Y right, Z up; angles in degrees), vectorised."""

from __future__ import annotations

import numpy as np


def rotation_axes(pitch: float, yaw: float, roll: float) -> np.ndarray:
    """The 3 x 3 matrix whose rows are the rotated forward, right and up axes; a local vector v maps to v @ M."""
    p, y, r = np.radians([pitch, yaw, roll])
    sp, cp, sy, cy, sr, cr = np.sin(p), np.cos(p), np.sin(y), np.cos(y), np.sin(r), np.cos(r)
    return np.array([
        [cp * cy, cp * sy, sp],
        [sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, -sr * cp],
        [-(cr * sp * cy + sr * sy), cy * sr - cr * sp * sy, cr * cp],
    ])


def safe_reciprocal(values: np.ndarray) -> np.ndarray:
    values = np.asarray(values, dtype=float)
    return np.where(np.abs(values) > 1e-8, 1.0 / np.where(values == 0, 1.0, values), 0.0)


def to_world(local: np.ndarray, location, rotation, scale) -> np.ndarray:
    """Carrier-local points (N, 3) in centimetres to world points: scaled, rotated, then moved."""
    return (np.asarray(local, dtype=float) * np.asarray(scale, dtype=float)) @ rotation_axes(*rotation) + \
        np.asarray(location, dtype=float)


def directions_to_world(local: np.ndarray, rotation, scale) -> np.ndarray:
    """Carrier-local directions (N, 3) to unit world directions. They are surface normals, so they follow the
    inverse of the scale; where a zero scale leaves nothing, the unscaled direction is used."""
    local = np.asarray(local, dtype=float)
    axes = rotation_axes(*rotation)
    world = (local * safe_reciprocal(scale)) @ axes
    length = np.linalg.norm(world, axis=1, keepdims=True)
    plain = local @ axes
    world = np.where(length > 1e-12, world / np.where(length > 1e-12, length, 1.0), plain)
    return world / np.maximum(np.linalg.norm(world, axis=1, keepdims=True), 1e-300)


def look_rotators(directions: np.ndarray, fallback_yaw: float) -> np.ndarray:
    """(pitch, yaw, roll) per unit direction, the horizon kept level (roll 0); a camera looking straight up or
    down keeps the carrier's yaw."""
    d = np.asarray(directions, dtype=float)
    horizontal = np.hypot(d[:, 0], d[:, 1])
    pitch = np.degrees(np.arctan2(d[:, 2], horizontal))
    yaw = np.where(horizontal > 1e-9, np.degrees(np.arctan2(d[:, 1], d[:, 0])), fallback_yaw)
    return np.stack([pitch, yaw, np.zeros(len(d))], axis=1)


def azimuth_elevation(local: np.ndarray):
    """Azimuth around local Z and elevation (degrees) of carrier-local points, in the guide path's sense: the
    point (cos a, -sin a, 0) has azimuth a."""
    local = np.asarray(local, dtype=float)
    horizontal = np.hypot(local[:, 0], local[:, 1])
    return np.degrees(np.arctan2(-local[:, 1], local[:, 0])), np.degrees(np.arctan2(local[:, 2], horizontal)), \
        horizontal
