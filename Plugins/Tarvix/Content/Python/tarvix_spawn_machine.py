"""Spawn Machine shortcuts: the words the editor sends from keyboard chords and viewport buttons, and the actions
they name.

The editor runs ``tarvix_spawn_machine.shortcut('<word>')`` with one of the eleven words below. A word outside the
list is rejected with a ValueError that names it and lists the accepted ones. Each action is one undoable
transaction and says in the log what it did, or why it could not act:

- "select": selects the Spawn Machine marker (`unreal.TarvixSpawnMachine`), spawning one at the origin if the level
  has none.
- "spawn": spawns a carrier (`unreal.TarvixInspectorCrop`) at the marker's pose with a new carrier id.
- "edit": the marker stands in for the selected carrier: it moves onto the carrier's pose and remembers the
  carrier's id in its `proxy_carrier_id`.
- "apply": moves the carrier onto the marker's pose and ends the proxy; "cancel" ends the proxy and puts the marker
  back on the carrier.
- "move:-X" ... "move:+Z": steps the selected marker along its own axis (the arrows it shows) by that axis's step
  in `STEP_CM`, which scripts change with `set_step`.
"""

from __future__ import annotations

import re
from dataclasses import dataclass
from typing import Any, Callable, Dict, Iterable, List, Optional, Tuple

try:
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here

SHORTCUT_WORDS: Tuple[str, ...] = (
    "select", "spawn", "edit", "apply", "cancel",
    "move:-X", "move:+X", "move:-Y", "move:+Y", "move:-Z", "move:+Z",
)

STEP_CM: Dict[str, float] = {"X": 100.0, "Y": 100.0, "Z": 100.0}
"""The marker's step along each of its axes, in centimetres."""

MARKER_LABEL = "Tarvix_Inspector_SpawnMachine"
CARRIER_LABEL = "Tarvix_Inspector_{carrier}"
CARRIER_ID_PREFIX = "Carrier_"

# What the actions say; every line starts with the prefix.
PREFIX = "Tarvix Spawn Machine: "
NOT_IN_EDITOR = "the actions are only available inside the editor ({word} was not performed)."
SELECTED_MARKER = "selected the marker {marker} at {where}."
SPAWNED_MARKER = "spawned the marker {marker} at the origin and selected it."
SPAWNED_CARRIER = "spawned carrier {carrier} at {where} (camera category {category})."
EDITING = "the marker stands in for carrier {carrier} at {where}; move it, then apply or cancel."
DISCARDED = " The pending pose of carrier {carrier} was discarded."
APPLIED = "moved carrier {carrier} to the marker's pose at {where}."
CANCELLED = "discarded the proxy pose of carrier {carrier}; the marker is back on it."
CANCELLED_MISSING = "discarded the proxy of carrier {carrier}, which is no longer in the level."
MOVED = "stepped the marker {step:g} cm along {sign}{axis} to {where}."
NO_MARKER_TO_SPAWN_AT = "spawn needs the marker: press select (Shift+Alt+M) to place one first."
PROXY_PENDING = "the marker stands in for carrier {carrier}: apply or cancel before you spawn."
NO_CARRIER_SELECTED = "edit needs a selected carrier: select a carrier in the level first."
NO_PROXY_TO_APPLY = "apply needs a pending proxy: select a carrier and press edit (Shift+Alt+P) first."
NO_PROXY_TO_CANCEL = "cancel has nothing to discard: the marker stands in for no carrier."
PROXY_CARRIER_GONE = "the marker stands in for carrier {carrier}, which is no longer in the level; cancel to end it."
MARKER_NOT_SELECTED = "{word} needs the selected Spawn Machine: press select (Shift+Alt+M) first."
BAD_STEP = "A step must be a positive number of centimetres, not {step!r}."
NO_CLASS = "the editor module provides no {cls}, so {word} cannot act."
UNKNOWN_AXIS = "Unknown axis {axis!r}; the axes are X, Y and Z."


class CannotAct(Exception):
    """An action that cannot act, with why; its transaction is abandoned."""


@dataclass(frozen=True)
class Shortcut:
    """A parsed shortcut word: a verb, and for moves the axis and the sign of the step."""

    word: str
    verb: str
    axis: Optional[str] = None
    sign: int = 0


def parse(word: str) -> Shortcut:
    """Parses one of the eleven shortcut words; raises ValueError for anything else."""
    if not isinstance(word, str) or word not in SHORTCUT_WORDS:
        raise ValueError(
            f"Unknown Spawn Machine shortcut {word!r}; expected one of: {', '.join(SHORTCUT_WORDS)}"
        )
    if word.startswith("move:"):
        return Shortcut(word, "move", axis=word[-1], sign=-1 if word[5] == "-" else 1)
    return Shortcut(word, word)


def set_step(centimetres: float, axis: Optional[str] = None) -> None:
    """Sets the marker's step along one axis ("X", "Y" or "Z"), or along all three."""
    if isinstance(centimetres, bool) or not isinstance(centimetres, (int, float)) or not centimetres > 0 or \
            centimetres == float("inf"):
        raise ValueError(BAD_STEP.format(step=centimetres))
    if axis is not None and axis not in STEP_CM:
        raise ValueError(UNKNOWN_AXIS.format(axis=axis))
    for name in [axis] if axis else list(STEP_CM):
        STEP_CM[name] = float(centimetres)


def next_carrier_id(taken: Iterable[str]) -> str:
    """"Carrier_<n>" with n one more than the largest number among the ids of that form (1 for the first)."""
    numbers = [int(match.group(1)) for match in (re.fullmatch(CARRIER_ID_PREFIX + r"(\d+)", text or "")
                                                 for text in taken) if match]
    return f"{CARRIER_ID_PREFIX}{max(numbers, default=0) + 1}"


# --- the level ------------------------------------------------------------------------------------------------


def _actors() -> Any:
    return unreal.get_editor_subsystem(unreal.EditorActorSubsystem)


def _of_class(class_name: str) -> List[Any]:
    cls = getattr(unreal, class_name, None)
    if cls is None:
        return []
    return [actor for actor in _actors().get_all_level_actors() if isinstance(actor, cls)]


def find_marker() -> Optional[Any]:
    markers = _of_class("TarvixSpawnMachine")
    return markers[0] if markers else None


def carriers() -> List[Any]:
    return _of_class("TarvixInspectorCrop")


def find_carrier(carrier_id: str) -> Optional[Any]:
    return next((c for c in carriers() if c.get_editor_property("carrier_id") == carrier_id), None)


def _selected() -> List[Any]:
    return list(_actors().get_selected_level_actors())


def _where(actor: Any) -> str:
    """The actor's location in centimetres, to a hundredth of a millimetre (no rounding noise in the log)."""
    p = actor.get_actor_location()
    return "(" + ", ".join(f"{round(v, 3) + 0.0:g}" for v in (p.x, p.y, p.z)) + ")"


def _class(name: str, word: str) -> Any:
    cls = getattr(unreal, name, None)
    if cls is None:
        raise CannotAct(NO_CLASS.format(cls="unreal." + name, word=word))
    return cls


def _spawn_marker(word: str) -> Any:
    marker = _actors().spawn_actor_from_class(_class("TarvixSpawnMachine", word), unreal.Vector(0.0, 0.0, 0.0),
                                              unreal.Rotator())
    marker.set_actor_label(MARKER_LABEL)
    return marker


def _pose_onto(actor: Any, source: Any) -> None:
    actor.set_actor_location_and_rotation(source.get_actor_location(), source.get_actor_rotation(), False, False)


# --- the actions -------------------------------------------------------------------------------------------------
# Each runs inside the shortcut's transaction and answers what it says in the log, or raises CannotAct with why.


def _select(parsed: Shortcut) -> str:
    marker = find_marker()
    message = SELECTED_MARKER
    if marker is None:
        marker, message = _spawn_marker(parsed.word), SPAWNED_MARKER
    _actors().set_selected_level_actors([marker])
    return message.format(marker=marker.get_actor_label(), where=_where(marker))


def _spawn(parsed: Shortcut) -> str:
    marker = find_marker()
    if marker is None:
        raise CannotAct(NO_MARKER_TO_SPAWN_AT)
    proxy = marker.get_editor_property("proxy_carrier_id")
    if proxy:
        raise CannotAct(PROXY_PENDING.format(carrier=proxy))
    carrier_id = next_carrier_id(c.get_editor_property("carrier_id") for c in carriers())
    carrier = _actors().spawn_actor_from_class(_class("TarvixInspectorCrop", parsed.word), marker.get_actor_location(),
                                               marker.get_actor_rotation())
    carrier.set_editor_property("carrier_id", carrier_id)
    carrier.set_actor_label(CARRIER_LABEL.format(carrier=carrier_id))
    return SPAWNED_CARRIER.format(carrier=carrier_id, where=_where(carrier),
                                  category=carrier.get_editor_property("camera_category"))


def _edit(parsed: Shortcut) -> str:
    crop = getattr(unreal, "TarvixInspectorCrop", None)
    chosen = [actor for actor in _selected() if crop is not None and isinstance(actor, crop)]
    if not chosen:
        raise CannotAct(NO_CARRIER_SELECTED)
    carrier = chosen[-1]
    carrier_id = carrier.get_editor_property("carrier_id")
    if not carrier_id:  # a carrier placed by hand gets an id, so the marker can name it
        carrier_id = next_carrier_id(c.get_editor_property("carrier_id") for c in carriers())
        carrier.set_editor_property("carrier_id", carrier_id)
    marker = find_marker() or _spawn_marker(parsed.word)
    pending = marker.get_editor_property("proxy_carrier_id")
    _pose_onto(marker, carrier)
    marker.set_editor_property("proxy_carrier_id", carrier_id)
    _actors().set_selected_level_actors([marker])
    message = EDITING.format(carrier=carrier_id, where=_where(marker))
    return message + (DISCARDED.format(carrier=pending) if pending and pending != carrier_id else "")


def _apply(parsed: Shortcut) -> str:
    marker = find_marker()
    proxy = marker.get_editor_property("proxy_carrier_id") if marker is not None else ""
    if marker is None or not proxy:
        raise CannotAct(NO_PROXY_TO_APPLY)
    carrier = find_carrier(proxy)
    if carrier is None:
        raise CannotAct(PROXY_CARRIER_GONE.format(carrier=proxy))
    _pose_onto(carrier, marker)
    marker.set_editor_property("proxy_carrier_id", "")
    if getattr(unreal, "TarvixVolumeCameraHandle", None) is not None:
        import tarvix_rig  # the carrier's camera handles follow it

        if carrier.get_editor_property("camera_category") == 11:
            tarvix_rig.sync_handles(carrier)
    return APPLIED.format(carrier=proxy, where=_where(carrier))


def _cancel(parsed: Shortcut) -> str:
    marker = find_marker()
    proxy = marker.get_editor_property("proxy_carrier_id") if marker is not None else ""
    if marker is None or not proxy:
        raise CannotAct(NO_PROXY_TO_CANCEL)
    carrier = find_carrier(proxy)
    marker.set_editor_property("proxy_carrier_id", "")
    if carrier is None:
        return CANCELLED_MISSING.format(carrier=proxy)
    _pose_onto(marker, carrier)
    return CANCELLED.format(carrier=proxy)


def _move(parsed: Shortcut) -> str:
    marker = find_marker()
    if marker is None or marker not in _selected():
        raise CannotAct(MARKER_NOT_SELECTED.format(word=parsed.word))
    assert parsed.axis is not None  # parse() gives every move word its axis
    rotation = marker.get_actor_rotation()
    axis = {"X": rotation.get_forward_vector, "Y": rotation.get_right_vector, "Z": rotation.get_up_vector}
    step = STEP_CM[parsed.axis]
    marker.set_actor_location(marker.get_actor_location() + axis[parsed.axis]() * (parsed.sign * step), False, False)
    return MOVED.format(step=step, sign="-" if parsed.sign < 0 else "+", axis=parsed.axis, where=_where(marker))


HANDLERS: Dict[str, Callable[[Shortcut], str]] = {
    "select": _select, "spawn": _spawn, "edit": _edit, "apply": _apply, "cancel": _cancel, "move": _move,
}
"""Per-verb actions; each answers the line it logs."""

TRANSACTIONS = {
    "select": "Tarvix: select the Spawn Machine", "spawn": "Tarvix: spawn a carrier",
    "edit": "Tarvix: edit a carrier through the Spawn Machine", "apply": "Tarvix: apply the Spawn Machine's pose",
    "cancel": "Tarvix: cancel the Spawn Machine's proxy", "move": "Tarvix: step the Spawn Machine",
}

last_message: str = ""
"""What the most recent shortcut said."""

last_acted: bool = False
"""Whether the most recent shortcut acted (False when it said why it could not)."""


def perform(word: str) -> str:
    """Performs the action `word` names as one undoable transaction; answers (and logs) what it did or why it
    could not act."""
    global last_message, last_acted
    parsed = parse(word)
    last_acted = False
    if unreal is None:
        last_message = PREFIX + NOT_IN_EDITOR.format(word=word)
        print(last_message)
        return last_message
    with unreal.ScopedEditorTransaction(TRANSACTIONS[parsed.verb]) as transaction:
        try:
            last_message = PREFIX + HANDLERS[parsed.verb](parsed)
        except CannotAct as why:
            transaction.cancel()
            last_message = PREFIX + str(why)
            unreal.log_warning(last_message)
            return last_message
    last_acted = True
    unreal.log(last_message)
    return last_message


def shortcut(word: str) -> Shortcut:
    """Performs the Spawn Machine action that `word` names and returns the parsed shortcut."""
    parsed = parse(word)
    perform(word)
    return parsed
