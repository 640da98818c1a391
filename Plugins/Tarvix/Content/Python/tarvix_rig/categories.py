"""What each value of a carrier's camera category means to the rig layer.

The editor module fixes the outlines (box, sphere, flat box, ring or line) and that 11 is C8, the panorama
volume; the carrier labels and the camera rules of the other values are this layer's:

    value  label  shape                               cameras
    0..3   C1     box or sphere, as `sphere` says     pinholes on the surface, along its normals
    4      C2     box                                 pinholes on the faces, along the face normals
    5      C3     sphere                              pinholes on the sphere, along its radii
    6      C4     box                                 pinholes on the faces, aimed at the box centre
    7      C7     flat box (the floor rectangle)      one layer of 360 x 180 panoramas in balanced rows
    8      C5     ring or arc                         pinholes on the guide path, along its normals
    9      C6     line along local X                  pinholes along the line, looking along local Y
    10     C3     sphere                              as 5
    11     C8     box                                 panoramas throughout the box in balanced layers and rows
"""

from __future__ import annotations

from dataclasses import dataclass
from enum import Enum
from typing import Optional


class Rule(Enum):
    SURFACE = "surface"  # box faces or sphere, by shape
    RING = "ring"
    LINE = "line"
    PANORAMA_PLANE = "panorama plane"
    PANORAMA_VOLUME = "panorama volume"


@dataclass(frozen=True)
class Category:
    value: int
    label: str
    rule: Rule
    sphere: Optional[bool]  # None: the carrier's `sphere` flag decides
    aim_at_centre: bool = False

    @property
    def panoramic(self) -> bool:
        return self.rule in (Rule.PANORAMA_PLANE, Rule.PANORAMA_VOLUME)


CATEGORIES = {
    0: Category(0, "C1", Rule.SURFACE, None),
    1: Category(1, "C1", Rule.SURFACE, None),
    2: Category(2, "C1", Rule.SURFACE, None),
    3: Category(3, "C1", Rule.SURFACE, None),
    4: Category(4, "C2", Rule.SURFACE, False),
    5: Category(5, "C3", Rule.SURFACE, True),
    6: Category(6, "C4", Rule.SURFACE, False, aim_at_centre=True),
    7: Category(7, "C7", Rule.PANORAMA_PLANE, False),
    8: Category(8, "C5", Rule.RING, False),
    9: Category(9, "C6", Rule.LINE, False),
    10: Category(10, "C3", Rule.SURFACE, True),
    11: Category(11, "C8", Rule.PANORAMA_VOLUME, False),
}


def category(value: int) -> Optional[Category]:
    """The category of a `camera_category` value, or None outside 0 to 11."""
    return CATEGORIES.get(value)
