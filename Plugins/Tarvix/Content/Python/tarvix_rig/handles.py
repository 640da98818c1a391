"""Volume camera handles: one selectable `unreal.TarvixVolumeCameraHandle` per editable camera of a C8 carrier.

A carrier of category 11 with `edit_individual_camera_positions` on gets handles for at most `HANDLE_LIMIT`
cameras, from its one-based `first_camera_to_edit` on. Each handle knows its carrier, its camera's index (the key of
the override that moving it writes) and the normalised position it stands at. Handles of the carrier that no
longer match (another range, a locked carrier, another category, a deleted carrier) are removed.
"""

from __future__ import annotations

from typing import Any, Dict, List

import numpy as np

from . import frames, texts
from .generate import volume_positions
from .settings import VOLUME_SAMPLES_MAX, clamp, read_carrier

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here

HANDLE_LIMIT = 128
"""The most handles one carrier shows at a time."""

TRANSACTION = "Tarvix: camera handles"


def handle_range(volume_samples: int, first_camera_to_edit: int) -> range:
    """The one-based camera indices that get handles."""
    count = clamp(volume_samples, 0, VOLUME_SAMPLES_MAX)
    first = max(1, int(first_camera_to_edit))
    return range(first, min(count, first + HANDLE_LIMIT - 1) + 1)


def _handles_of(carrier: Any) -> List[Any]:
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()
    return [actor for actor in actors if isinstance(actor, unreal.TarvixVolumeCameraHandle)
            and actor.get_editor_property("carrier") == carrier]


def remove_orphan_handles() -> int:
    """Removes handles whose carrier is gone; answers how many."""
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
    orphans = [actor for actor in actors.get_all_level_actors()
               if isinstance(actor, unreal.TarvixVolumeCameraHandle) and actor.get_editor_property("carrier") is None]
    for actor in orphans:
        actors.destroy_actor(actor)
    return len(orphans)


def sync_handles(carrier: Any) -> Dict[str, Any]:
    """Spawns, moves and removes the carrier's handles so that exactly its editable cameras have one. Undoable as
    one transaction; answers what it did."""
    settings = read_carrier(carrier)
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
    with unreal.ScopedEditorTransaction(TRANSACTION):
        removed = remove_orphan_handles()
        existing = _handles_of(carrier)
        if settings.camera_category != 11 or not carrier.get_editor_property("edit_individual_camera_positions"):
            for handle in existing:
                actors.destroy_actor(handle)
            reason = (texts.HANDLES_CATEGORY if settings.camera_category != 11 else texts.HANDLES_LOCKED)
            message = reason.format(carrier=settings.name)
            unreal.log(message)
            return {"status": "ok", "spawned": 0, "kept": 0, "removed": removed + len(existing), "message": message}
        wanted = handle_range(settings.volume_samples, carrier.get_editor_property("first_camera_to_edit"))
        normalised = volume_positions(settings)
        size_cm = np.asarray(settings.box_size_meters, dtype=float) * 100.0
        by_index: Dict[int, Any] = {}
        for handle in existing:
            index = handle.get_editor_property("camera_index")
            if index in wanted and index not in by_index:
                by_index[index] = handle
            else:
                actors.destroy_actor(handle)
                removed += 1
        spawned = 0
        if len(wanted):
            rows = np.arange(wanted.start - 1, wanted.stop - 1)
            world = frames.to_world(normalised[rows] * size_cm, settings.location, settings.rotation, settings.scale)
            for index, position, place in zip(wanted, normalised[rows].tolist(), world.tolist()):
                handle = by_index.get(index)
                if handle is None:
                    handle = actors.spawn_actor_from_class(unreal.TarvixVolumeCameraHandle, unreal.Vector(*place),
                                                           unreal.Rotator())
                    handle.set_actor_label(texts.HANDLE_LABEL.format(carrier=settings.carrier_id or "C8", index=index))
                    handle.set_editor_property("carrier", carrier)
                    handle.set_editor_property("camera_index", index)
                    spawned += 1
                # The reference first, so that the move below finds nothing to commit.
                handle.set_editor_property("reference_position", unreal.Vector(*position))
                handle.set_actor_location(unreal.Vector(*place), False, False)
        first, last = (wanted.start, wanted.stop - 1) if len(wanted) else (0, 0)
        message = texts.HANDLES_DONE.format(carrier=settings.name, spawned=spawned, first=first, last=last,
                                            removed=removed)
        unreal.log(message)
        return {"status": "ok", "spawned": spawned, "kept": len(by_index), "removed": removed, "first": first,
                "last": last, "message": message}
