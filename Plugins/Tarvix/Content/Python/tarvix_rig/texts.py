"""The rig layer's own messages, each in one place."""

NO_CAMERAS_DISABLED = "Carrier {carrier} generates no camera: it is disabled (carrier_enabled is off)."
NO_CAMERAS_SPAN = "Carrier {carrier} generates no camera: its azimuth span is 0 degrees."
NO_CAMERAS_ELEVATION = ("Carrier {carrier} generates no camera: its elevation limits are empty "
                        "(minimum {low} degrees above maximum {high} degrees).")
NO_CAMERAS_COUNT = "Carrier {carrier} generates no camera: its {what} is 0."
NO_CAMERAS_DIRECTION = ("Carrier {carrier} generates no camera: neither outward nor inward cameras are on "
                        "(camera_outward and camera_inward are both off).")
NO_CAMERAS_FACES = "Carrier {carrier} generates no camera: every face of its box is off or has 0 samples."
NO_CAMERAS_LIMITS = "Carrier {carrier} generates no camera: no sample lies inside its azimuth and elevation limits."
NO_CAMERAS_CATEGORY = "Carrier {carrier} generates no camera: camera category {value} is outside 0 to 11."

HANDLE_LABEL = "Tarvix_Vol_{carrier}_{index}"
HANDLES_LOCKED = ("Carrier {carrier} keeps no camera handles: its camera positions are locked "
                  "(edit_individual_camera_positions is off).")
HANDLES_CATEGORY = "Carrier {carrier} keeps no camera handles: only category 11 (C8) carriers have them."
HANDLES_DONE = "Carrier {carrier}: {spawned} camera handles from camera {first} to {last}, {removed} stale ones removed."

RENDER_ODD_WIDTH = "Carrier {carrier}: the panorama width {width} is odd; panoramas need an even width."
RENDER_NO_CAPTURE = "Carrier {carrier}: no scene capture could be placed to render it."
RENDER_PANORAMA_FAILED = "Carrier {carrier}: panorama {index} could not be captured into {path}."
