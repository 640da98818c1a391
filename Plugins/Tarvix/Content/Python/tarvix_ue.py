"""Tarvix Studio's Python layer: answers the Studio page's actions.

The editor module hands every page action to `_handle_bridge_file_call` with the action name and two
absolute paths: the request file holds the page's parameters as UTF-8 JSON text (possibly empty), and the
answer must be written to the response file before the call returns. The module then sends the answer
text to the page.

This function never raises: an unknown action, a missing request file, parameters that are not JSON or
nested too deeply, a failing handler, or an answer that JSON or UTF-8 cannot carry all answer
``{"status": "error", "message": ...}`` so the page always hears back. Handlers are plain functions
registered with `action`; they take the decoded parameters and a `Context` and return a JSON-serialisable
object (by convention a dict with a "status" key).
"""

from __future__ import annotations

import json
import os
import platform
import sys
import traceback
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Callable, Dict, Type

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here

PLUGIN_DIR = Path(__file__).resolve().parents[2]
"""The plug-in folder (Content/Python lives two levels below it)."""


@dataclass(frozen=True)
class Context:
    """What a handler knows about the call besides its parameters."""

    action: str
    request_path: str
    response_path: str

    @property
    def work_dir(self) -> str:
        """The work directory: the bridge places both exchange files directly in it."""
        return os.path.dirname(self.request_path)


Handler = Callable[[Any, Context], Any]
ACTIONS: Dict[str, Handler] = {}


def action(name: str) -> Callable[[Handler], Handler]:
    """Registers a handler for the page action `name`."""

    def register(handler: Handler) -> Handler:
        ACTIONS[name] = handler
        return handler

    return register


def ok(**fields: Any) -> Dict[str, Any]:
    return {"status": "ok", **fields}


def error(message: str) -> Dict[str, Any]:
    return {"status": "error", "message": message}


def answering(refusal: Type[Exception]) -> Callable[[Handler], Handler]:
    """Wraps a handler so that a refusal it raises (an exception of that type) becomes an error answer."""

    def wrap(run: Handler) -> Handler:
        def handler(params: Any, ctx: Context) -> Any:
            try:
                return run(params, ctx)
            except refusal as exc:
                return error(str(exc))

        handler.__name__ = run.__name__
        handler.__doc__ = run.__doc__
        return handler

    return wrap


def _log_error(text: str) -> None:
    if unreal is not None:
        unreal.log_error(text)
    else:
        print(text, file=sys.stderr)


# --- actions ---------------------------------------------------------------------------------------


@action("echo")
def _echo(params: Any, ctx: Context) -> Dict[str, Any]:
    """Answers with the parameters it was given: the page's round-trip check."""
    return ok(echo=params)


@action("studio.info")
def _studio_info(params: Any, ctx: Context) -> Dict[str, Any]:
    """Where the Studio works and what this layer offers."""
    return ok(
        work_dir=ctx.work_dir,
        plugin_dir=str(PLUGIN_DIR),
        python_version=platform.python_version(),
        in_editor=unreal is not None,
        actions=sorted(ACTIONS),
    )


PAYLOAD_MAX_BYTES = 64 * 1024 * 1024
"""The largest answer `studio.payload` builds: enough for any benchmark, small enough to stay in memory."""


@action("studio.payload")
def _studio_payload(params: Any, ctx: Context) -> Dict[str, Any]:
    """Answers with {"bytes": n} ASCII characters: a known answer size for measuring the round trip."""
    size = params.get("bytes") if isinstance(params, dict) else None
    if isinstance(size, bool) or not isinstance(size, int) or not 0 <= size <= PAYLOAD_MAX_BYTES:
        return error(f"studio.payload needs {{\"bytes\": n}} with n a whole number from 0 to {PAYLOAD_MAX_BYTES}")
    return ok(payload="x" * size)


@action("actions.list")
def _actions_list(params: Any, ctx: Context) -> Dict[str, Any]:
    return ok(actions=sorted(ACTIONS))


# --- the entry point the editor module calls -----------------------------------------------------


def _read_params(request_path: str) -> Any:
    """The page's parameters: {} for an empty request, else the decoded JSON. A missing file raises OSError."""
    text = Path(request_path).read_text(encoding="utf-8-sig")
    return json.loads(text) if text.strip() else {}


def _answer(action_name: str, request_path: str, response_path: str) -> Any:
    handler = ACTIONS.get(action_name)
    if handler is None:
        return error(f"Unknown action: {action_name}")
    try:
        params = _read_params(request_path)
    except (OSError, UnicodeDecodeError) as exc:
        return error(f"Could not read the request of {action_name}: {exc}")
    except ValueError as exc:
        return error(f"The parameters of {action_name} are not valid JSON: {exc}")
    except RecursionError as exc:
        return error(f"The parameters of {action_name} are nested too deeply: {exc}")
    try:
        return handler(params, Context(action_name, request_path, response_path))
    except Exception as exc:  # A failing handler answers the page instead of raising.
        _log_error(f"Tarvix action {action_name} failed:\n{traceback.format_exc()}")
        return error(f"{action_name} failed: {exc}")


def _encode(result: Any) -> bytes:
    """The answer's UTF-8 bytes, complete before anything is written; an answer that cannot be encoded
    becomes an error answer (ASCII, so it always encodes)."""
    try:
        return json.dumps(result, ensure_ascii=False, allow_nan=False).encode("utf-8")
    except UnicodeEncodeError as exc:
        message = f"The answer could not be encoded as UTF-8 (it holds a lone surrogate, such as half an emoji): {exc}"
    except (TypeError, ValueError, RecursionError) as exc:
        message = f"The answer could not be encoded as JSON: {exc}"
    return json.dumps(error(message)).encode("ascii")


def _handle_bridge_file_call(action: str, request_path: str, response_path: str) -> None:
    """Answers one page action: reads the request file, runs the handler, writes the response file."""
    data = _encode(_answer(action, request_path, response_path))
    try:
        with open(response_path, "wb") as out:
            out.write(data)
    except OSError:
        _log_error(f"Tarvix could not write the answer of {action}:\n{traceback.format_exc()}")


# --- the panels' actions, each in its own module --------------------------------------------------

import tarvix_scene  # noqa: E402,F401  (registers scene.outliner)
import tarvix_inspector  # noqa: E402,F401  (registers the Mesh Inspector's mesh.* and scene.* actions)
import tarvix_capture  # noqa: E402,F401  (registers the Capture panel's capture.* actions)
import tarvix_points  # noqa: E402,F401  (registers the Points panel's points.* actions)
import tarvix_rig_panel  # noqa: E402,F401  (registers the Rig panel's rig.* actions)
