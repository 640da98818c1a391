"""The Scene panel's actions: what the editor's level holds, actor by actor, component by component.

`scene.outliner` answers the level's actors (label, class, path, folder) with their components (name, class, path,
the component each is attached to), in the order the level lists them. Later panels act on the component a user
picks here, by its path.
"""

from __future__ import annotations

from typing import Any, Dict, List

import tarvix_ue
from tarvix_ue import Context, action, error, ok

try:  # Present inside the editor; absent when the layer is imported by plain Python (tests, tools).
    import unreal
except ImportError:  # pragma: no cover - depends on the interpreter
    unreal = None  # type: ignore[assignment]  # the editor's module is absent here


def _class_name(obj: Any) -> str:
    return type(obj).__name__


def _component_entry(component: Any) -> Dict[str, Any]:
    parent = component.get_attach_parent() if hasattr(component, "get_attach_parent") else None
    return {
        "name": component.get_name(),
        "class": _class_name(component),
        "path": component.get_path_name(),
        "parent": parent.get_name() if parent is not None else None,
    }


def _actor_entry(actor: Any) -> Dict[str, Any]:
    components: List[Dict[str, Any]] = [
        _component_entry(component) for component in actor.get_components_by_class(unreal.ActorComponent)
    ]
    return {
        "label": actor.get_actor_label(),
        "class": _class_name(actor),
        "path": actor.get_path_name(),
        "folder": str(actor.get_folder_path() or ""),
        "hidden_in_editor": bool(actor.is_hidden_ed()),
        "components": components,
    }


def outliner() -> Dict[str, Any]:
    """The level's actors and their components, as the Scene panel shows them."""
    if unreal is None:
        return error("The scene is only available inside the editor.")
    world = unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).get_editor_world()
    if world is None:
        return error("No level is open in the editor.")
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()
    return ok(level=world.get_path_name(), actors=[_actor_entry(actor) for actor in actors])


@action("scene.outliner")
def _scene_outliner(params: Any, ctx: Context) -> Dict[str, Any]:
    return outliner()


def print_outliner() -> None:
    """Prints the outliner to the log, one line an actor and an indented line a component."""
    answer = outliner()
    if answer["status"] != "ok":
        tarvix_ue._log_error(answer["message"])
        return
    print(f"Outliner of {answer['level']}: {len(answer['actors'])} actors")
    for entry in answer["actors"]:
        folder = f"{entry['folder']}/" if entry["folder"] else ""
        print(f"  {folder}{entry['label']} ({entry['class']}) {entry['path']}")
        for component in entry["components"]:
            parent = f" attached to {component['parent']}" if component["parent"] else ""
            print(f"    {component['name']} ({component['class']}){parent}")
