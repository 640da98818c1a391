"""Builds the example level /Game/Maps/Example the way a user would script it in the editor.

Run it inside the editor (it rewrites Content/Maps/Example.level.json and the assets it uses):

    build/default/bin/editor --project examples/TarvixExample --python examples/TarvixExample/Scripts/make_example_level.py

The meshes come from the files scripts/make_example_meshes.py writes into Content/Meshes (glTF and OBJ); they are
imported as static mesh assets, and the skinned Arm.gltf as the skeletal mesh SK_Arm. CheckerCube.gltf names a
base-colour texture (Checker.png), so its import also makes the texture asset T_CheckerCube_Checker and the material
M_CheckerCube_Checker that draws it. One material per blend mode
and a material instance are created, a few actors are placed with them, one is moved afterwards and one is edited,
and the level is saved.
"""

import os

import unreal

CONTENT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "Content")
LEVEL = "/Game/Maps/Example"

BLEND_MODES = [
    ("M_Opaque", unreal.BlendMode.BLEND_OPAQUE, (0.8, 0.8, 0.8, 1.0)),
    ("M_Masked", unreal.BlendMode.BLEND_MASKED, (0.3, 0.7, 0.3, 1.0)),
    ("M_Translucent", unreal.BlendMode.BLEND_TRANSLUCENT, (0.2, 0.4, 1.0, 0.5)),
    ("M_Additive", unreal.BlendMode.BLEND_ADDITIVE, (1.0, 0.6, 0.1, 1.0)),
    ("M_Modulate", unreal.BlendMode.BLEND_MODULATE, (0.5, 0.5, 0.5, 1.0)),
    ("M_AlphaComposite", unreal.BlendMode.BLEND_ALPHA_COMPOSITE, (0.9, 0.2, 0.2, 0.7)),
    ("M_AlphaHoldout", unreal.BlendMode.BLEND_ALPHA_HOLDOUT, (0.0, 0.0, 0.0, 1.0)),
]


def import_meshes():
    """Imports the glTF and OBJ files under /Game/Meshes: static meshes, and a skeletal mesh for the skinned arm."""
    tools = unreal.AssetToolsHelpers.get_asset_tools()
    tasks = []
    for file_name, asset_name in [("Cube.gltf", "SM_Cube"), ("Cylinder.gltf", "SM_Cylinder"), ("Plane.obj", "SM_Plane"),
                                 ("Arm.gltf", "SK_Arm"), ("CheckerCube.gltf", "SM_CheckerCube")]:
        task = unreal.AssetImportTask()
        task.set_editor_property("filename", os.path.join(CONTENT, "Meshes", file_name))
        task.set_editor_property("destination_path", "/Game/Meshes")
        task.set_editor_property("destination_name", asset_name)
        task.set_editor_property("replace_existing", True)
        task.set_editor_property("automated", True)
        tasks.append(task)
    tools.import_asset_tasks(tasks)
    meshes = {}
    for task in tasks:
        paths = task.get_editor_property("imported_object_paths")
        if not paths:
            raise RuntimeError("importing {} failed (see the log)".format(task.get_editor_property("filename")))
        meshes[task.get_editor_property("destination_name")] = unreal.load_asset(paths[0])
    return meshes


def make_materials():
    """One material per blend mode, and an instance of the translucent one with its own colour."""
    tools = unreal.AssetToolsHelpers.get_asset_tools()
    materials = {}
    for name, blend_mode, color in BLEND_MODES:
        path = "/Game/Materials/" + name
        material = unreal.load_asset(path) if unreal.EditorAssetLibrary.does_asset_exist(path) else \
            tools.create_asset(name, "/Game/Materials", unreal.Material, None)
        material.set_editor_property("blend_mode", blend_mode)
        material.set_editor_property("base_color", unreal.LinearColor(*color))
        unreal.EditorAssetLibrary.save_loaded_asset(material, False)
        materials[name] = material
    path = "/Game/Materials/MI_Tinted"
    instance = unreal.load_asset(path) if unreal.EditorAssetLibrary.does_asset_exist(path) else \
        tools.create_asset("MI_Tinted", "/Game/Materials", unreal.MaterialInstanceConstant, None)
    instance.set_editor_property("parent", materials["M_Translucent"])
    instance.set_editor_property("override_base_color", True)
    instance.set_editor_property("base_color_override", unreal.LinearColor(1.0, 0.9, 0.2, 0.6))
    unreal.EditorAssetLibrary.save_loaded_asset(instance, False)
    materials["MI_Tinted"] = instance
    return materials


def place(actors, label, mesh, material, location, yaw=0.0, folder="Props"):
    actor = actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(*location), unreal.Rotator(yaw=yaw))
    actor.set_actor_label(label)
    actor.set_folder_path(folder)
    component = actor.get_editor_property("static_mesh_component")
    component.set_static_mesh(mesh)
    if material is not None:
        component.set_material(0, material)
    return actor


def main():
    levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
    # new_level never replaces a level that is there: the rebuilt level starts from nothing.
    level_file = os.path.join(CONTENT, "Maps", "Example.level.json")
    if os.path.exists(level_file):
        os.remove(level_file)
    if not levels.new_level(LEVEL):
        raise RuntimeError("could not start the level " + LEVEL)
    meshes = import_meshes()
    materials = make_materials()
    actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)

    # A floor and a row of cubes, one per blend mode.
    floor = place(actors, "Floor", meshes["SM_Plane"], materials["M_Opaque"], (0, 0, 0), folder="Set")
    floor.set_actor_scale3d(unreal.Vector(8, 8, 1))
    for index, (name, _, _) in enumerate(BLEND_MODES):
        place(actors, "Cube_" + name[2:], meshes["SM_Cube"], materials[name], (-300 + 100 * index, 0, 50))
    pillar = place(actors, "Pillar", meshes["SM_Cylinder"], materials["MI_Tinted"], (0, 300, 100), yaw=45)

    # Moved after placing: as a drag in the viewport would, one undoable step.
    with unreal.ScopedEditorTransaction("Move the pillar"):
        pillar.set_actor_location(unreal.Vector(150, 300, 100), False, False)

    # Edited in the details panel's way: a tag and a hidden flag.
    crate = place(actors, "Crate", meshes["SM_Cube"], materials["M_Opaque"], (200, -250, 50), yaw=30, folder="Props/Evidence")
    with unreal.ScopedEditorTransaction("Edit the crate"):
        crate.set_editor_property("tags", ["Evidence", "Numbered"])
        crate.get_editor_property("static_mesh_component").set_editor_property("cast_shadow", False)
        crate.set_actor_scale3d(unreal.Vector(1.5, 1.5, 1.5))

    # Drawn with the material its import made, which reads the checker texture.
    place(actors, "Checkered crate", meshes["SM_CheckerCube"], None, (-200, 300, 50), yaw=30)

    if not levels.save_current_level():
        raise RuntimeError("could not save " + LEVEL)
    print("Saved {} with {} actors".format(LEVEL, len(actors.get_all_level_actors())))


main()
