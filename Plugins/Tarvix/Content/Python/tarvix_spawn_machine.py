"""Spawn Machine shortcuts: the words the editor sends from keyboard chords and viewport buttons.

The editor runs ``tarvix_spawn_machine.shortcut('<word>')`` with one of the eleven words below. A word
outside the list is rejected with a ValueError that names it and lists the accepted ones.
"""

from __future__ import annotations

from dataclasses import dataclass
from typing import Callable, Dict, Optional, Tuple

try:
    import unreal  # type: ignore
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None

SHORTCUT_WORDS: Tuple[str, ...] = (
    "select", "spawn", "edit", "apply", "cancel",
    "move:-X", "move:+X", "move:-Y", "move:+Y", "move:-Z", "move:+Z",
)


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


def _report(shortcut: Shortcut) -> None:
    """Default action until a spawn machine stands in the level: say what was asked."""
    message = f"Tarvix Spawn Machine: {shortcut.word}"
    if unreal is not None:
        unreal.log(message)
    else:
        print(message)


HANDLERS: Dict[str, Callable[[Shortcut], None]] = {}
"""Per-verb actions; verbs without a handler are reported to the log."""


def shortcut(word: str) -> Shortcut:
    """Performs the Spawn Machine action that `word` names and returns the parsed shortcut."""
    parsed = parse(word)
    HANDLERS.get(parsed.verb, _report)(parsed)
    return parsed
