"""End to end: the editor world as users script it, on the example project.

Each test copies the example project to a temporary folder, starts the real `editor` with a Python script or the
Studio page, and reads the exit status and the log.
"""

import json
import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))


def run_editor(project, *args, timeout=120):
    command = [EDITOR, "--project", str(project), *args]
    done = subprocess.run(command, capture_output=True, text=True, timeout=timeout + 60)
    return done.returncode, done.stdout + done.stderr


class WorldEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="tarvix-world-")
        self.project = Path(self._tmp.name) / "TarvixExample"
        shutil.copytree(EXAMPLE, self.project, ignore=shutil.ignore_patterns("Saved"))

    def tearDown(self):
        self._tmp.cleanup()

    def run_script(self, body):
        script = Path(self._tmp.name) / "script.py"
        script.write_text("import unreal\n" + textwrap.dedent(body) + "\nprint('SCRIPT-DONE')\n")
        code, log = run_editor(self.project, "--python", str(script))
        self.assertEqual(code, 0, log[-4000:])
        self.assertIn("SCRIPT-DONE", log)
        return log

    def test_the_readme_scripting_example_places_the_crate_as_written(self):
        # The README's block as it stands, then where the crate ended up: yawed 45 degrees, lifted and lowered.
        readme = (REPO / "README.md").read_text()
        block = readme.split("Scripts reach the world as in the real editor:\n\n```python\n", 1)[1].split("```", 1)[0]
        self.run_script(block + textwrap.dedent("""
            crate = [a for a in actors.get_all_level_actors() if a.get_actor_label() == "Crate"][-1]
            rotation = crate.get_actor_rotation()
            assert abs(rotation.yaw - 45) < 1e-6 and abs(rotation.pitch) < 1e-6 and abs(rotation.roll) < 1e-6, rotation
            assert crate.get_actor_location().is_near_equal(unreal.Vector(0, 0, 50)), crate.get_actor_location()
        """))

    def test_actors_answer_their_documented_members(self):
        self.run_script("""
            actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
            cube = unreal.load_asset("/Game/Meshes/SM_Cube")
            base = actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(1000, 0, 50))
            base.get_editor_property("static_mesh_component").set_static_mesh(cube)
            middle = actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(1000, 0, 200))
            top = actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(1000, 0, 300))
            rule = unreal.AttachmentRule.KEEP_WORLD
            assert middle.attach_to_actor(base, "None", rule, rule, rule)
            assert top.attach_to_actor(middle, "None", rule, rule, rule)
            assert base.get_attached_actors() == [middle], base.get_attached_actors()
            assert base.get_attached_actors(True, True) == [middle, top]
            origin, extent = base.get_actor_bounds(False)
            assert origin.is_near_equal(unreal.Vector(1000, 0, 50)) and extent.is_near_equal(unreal.Vector(50, 50, 50)), (origin, extent)
            assert top.get_actor_bounds(False)[1] == unreal.Vector(0, 0, 0)   # no mesh, nothing drawn
            component = base.get_editor_property("static_mesh_component")
            component.set_editor_property("component_tags", ["Evidence"])
            assert base.get_components_by_tag(unreal.StaticMeshComponent, "Evidence") == [component]
            assert base.get_components_by_tag(unreal.StaticMeshComponent, "Other") == []
            assert len(component.get_materials()) == component.get_num_materials() >= 1
            assert base.get_parent_actor() is None and base.get_all_child_actors() == []
        """)

    def test_the_mesh_inspector_snapshots_every_primitive_component_of_the_level(self):
        log = self.run_script("""
            import os, tarvix_inspector
            saved = unreal.Paths.project_saved_dir()
            entries = tarvix_inspector.snapshot_level(lod=0)
            actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()
            expected = [(a.get_actor_label(), c.get_name()) for a in actors
                        for c in a.get_components_by_class(unreal.PrimitiveComponent)]
            assert expected and [(e["actor"], e["component"]) for e in entries] == expected, entries
            for e in entries:
                assert e["result"]["status"] in ("ok", "empty", "error"), e
                if e["file"]:
                    assert os.path.dirname(e["file"]) == os.path.join(os.path.abspath(saved), "Tarvix", "snapshots")
                    assert os.path.exists(e["file"]), e
            print("INSPECTOR-LINES", len(entries))
        """)
        count = int(log.split("INSPECTOR-LINES ")[1].split()[0])
        lines = [line for line in log.splitlines() if " (StaticMeshComponent): " in line]
        self.assertGreaterEqual(len(lines), 1, log[-4000:])
        self.assertLessEqual(len(lines), count)

    def test_the_start_up_level_opens_and_subsystems_edit_it_with_undo(self):
        log = self.run_script("""
            actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
            world = unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).get_editor_world()
            assert world.get_path_name() == "/Game/Maps/Example.Example", world.get_path_name()
            level_actors = actors.get_all_level_actors()
            labels = sorted(a.get_actor_label() for a in level_actors)
            assert "Pillar" in labels and "Crate" in labels, labels
            pillar = [a for a in level_actors if a.get_actor_label() == "Pillar"][0]
            assert pillar.get_actor_location().is_near_equal(unreal.Vector(150, 300, 100)), pillar.get_actor_location()
            assert isinstance(pillar.get_actor_rotation(), unreal.Rotator)

            # Spawning and deleting are undoable; so is a property edit inside a transaction.
            count = len(level_actors)
            box = actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(0, 0, 500))
            assert len(actors.get_all_level_actors()) == count + 1
            assert actors.destroy_actor(box)
            assert len(actors.get_all_level_actors()) == count
            unreal.SystemLibrary.execute_console_command(None, "TRANSACTION UNDO")
            assert len(actors.get_all_level_actors()) == count + 1
            unreal.SystemLibrary.execute_console_command(None, "TRANSACTION UNDO")
            assert len(actors.get_all_level_actors()) == count
            with unreal.ScopedEditorTransaction("Raise the pillar"):
                pillar.set_actor_location(unreal.Vector(150, 300, 400), False, False)
            unreal.SystemLibrary.execute_console_command(None, "TRANSACTION UNDO")
            assert pillar.get_actor_location().z == 100, pillar.get_actor_location()

            actors.set_selected_level_actors([pillar])
            assert actors.get_selected_level_actors() == [pillar]

            # Wrong argument types name the parameter.
            try:
                actors.spawn_actor_from_class(unreal.StaticMeshActor, "here")
            except TypeError as error:
                assert "'location'" in str(error), error
            else:
                raise AssertionError("no TypeError")

            # Assets load by path and answer as typed values.
            material = unreal.load_asset("/Game/Materials/M_Translucent")
            assert material.get_editor_property("blend_mode") == unreal.BlendMode.BLEND_TRANSLUCENT
            assert unreal.EditorAssetLibrary.does_asset_exist("/Game/Meshes/SM_Cube")
            assert not unreal.EditorAssetLibrary.does_asset_exist("/Game/Meshes/Nothing")
        """)
        self.assertIn("Opened level /Game/Maps/Example", log)

    def test_a_bad_level_file_keeps_the_open_level_and_says_why(self):
        bad = self.project / "Content" / "Maps" / "Broken.level.json"
        bad.write_text('{"format": "tarvix.level", "version": 1, "actors": [{"name": "A", "class": "Teapot"}]}')
        log = self.run_script("""
            levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
            assert not levels.load_level("/Game/Maps/Broken")
            world = unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).get_editor_world()
            assert world.get_path_name() == "/Game/Maps/Example.Example"
            assert len(unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()) > 0
        """)
        self.assertIn("Broken.level.json: /actors/0/class: unknown class \"Teapot\"", log)

    def test_shape_components_answer_scripts_by_their_documented_names(self):
        (self.project / "Content" / "Maps" / "Shapes.level.json").write_text(json.dumps({
            "format": "tarvix.level", "version": 1,
            "actors": [{"name": "Outline", "class": "Actor", "root": "Box", "components": [
                {"name": "Box", "class": "BoxComponent",
                 "properties": {"BoxExtent": {"X": 100, "Y": 50, "Z": 25}, "LineThickness": 2}},
                {"name": "Ball", "class": "SphereComponent", "parent": "Box",
                 "properties": {"SphereRadius": 4, "ShapeColor": {"R": 80, "G": 210, "B": 255, "A": 255}}},
                {"name": "Path", "class": "SplineComponent", "parent": "Box"}]}]}))
        self.run_script("""
            assert unreal.get_editor_subsystem(unreal.LevelEditorSubsystem).load_level("/Game/Maps/Shapes")
            outline = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()[0]
            box = outline.get_component_by_class(unreal.BoxComponent)
            ball = outline.get_component_by_class(unreal.SphereComponent)
            path = outline.get_component_by_class(unreal.SplineComponent)
            assert box.get_editor_property("box_extent") == unreal.Vector(100, 50, 25)
            assert box.get_editor_property("line_thickness") == 2.0
            assert ball.get_editor_property("sphere_radius") == 4.0
            assert ball.get_editor_property("shape_color") == unreal.Color(r=80, g=210, b=255, a=255)
            box.set_box_extent(unreal.Vector(1, 2, 3))
            ball.set_sphere_radius(9.5)
            assert box.get_unscaled_box_extent() == unreal.Vector(1, 2, 3)
            assert ball.get_unscaled_sphere_radius() == 9.5
            assert path.get_number_of_spline_points() == 2  # a new path runs 100 cm along X
            path.clear_spline_points(False)
            path.add_spline_point(unreal.Vector(0, 0, 0), unreal.SplineCoordinateSpace.LOCAL, False)
            path.add_spline_point(unreal.Vector(30, 40, 0), unreal.SplineCoordinateSpace.LOCAL, False)
            path.set_closed_loop(True)
            assert path.is_closed_loop() and abs(path.get_spline_length() - 100) < 1e-3
            assert path.get_location_at_spline_point(1, unreal.SplineCoordinateSpace.LOCAL) == unreal.Vector(30, 40, 0)
        """)

    def test_a_carrier_and_its_handle_answer_scripts_and_a_drag_undoes_in_one_step(self):
        self.run_script("""
            actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
            carrier = actors.spawn_actor_from_class(unreal.TarvixInspectorCrop, unreal.Vector(0, 0, 0), unreal.Rotator())
            assert "TarvixInspectorHelper" in [str(tag) for tag in carrier.tags]
            carrier.set_editor_property("camera_category", 42)  # clamped as the details panel clamps
            assert carrier.get_editor_property("camera_category") == 11
            carrier.set_editor_property("lens_fov_deg", 90.0)
            assert abs(carrier.get_editor_property("lens_focal_mm") - 18.0) < 1e-9
            assert carrier.get_editor_property("box").get_unscaled_box_extent() == unreal.Vector(100, 100, 100)
            carrier.set_editor_property("edit_individual_camera_positions", True)
            handle = actors.spawn_actor_from_class(unreal.TarvixVolumeCameraHandle, unreal.Vector(0, 0, 0), unreal.Rotator())
            handle.set_actor_label("Tarvix_Vol_0")
            handle.set_editor_property("carrier", carrier)
            handle.set_editor_property("camera_index", 4)
            run = unreal.SystemLibrary.execute_console_command
            run(None, 'Editor.DragActor Tarvix_Vol_0 50 -100 0 3')
            overrides = carrier.get_editor_property("camera_position_overrides")
            assert overrides[4] == unreal.Vector(0.25, -0.5, 0.0), overrides
            run(None, "TRANSACTION UNDO")
            assert len(carrier.get_editor_property("camera_position_overrides")) == 0
            assert handle.get_actor_location() == unreal.Vector(0, 0, 0)
            handle.set_actor_location(unreal.Vector(-100, 0, 0), False, False)
            handle.commit_position()
            assert carrier.get_editor_property("camera_position_overrides")[4] == unreal.Vector(-0.5, 0, 0)
        """)

    def test_a_skeletal_mesh_actor_is_spawned_posed_and_saved_from_python(self):
        arm_file = self.project / "Content" / "Meshes" / "Arm.gltf"
        self.run_script("""
            # A skinned file imports as a skeletal mesh through the ordinary import task.
            task = unreal.AssetImportTask()
            task.set_editor_property("filename", ARM_FILE)
            task.set_editor_property("destination_path", "/Game/Imported")
            task.set_editor_property("automated", True)
            unreal.AssetToolsHelpers.get_asset_tools().import_asset_tasks([task])
            paths = task.get_editor_property("imported_object_paths")
            assert paths == ["/Game/Imported/Arm.Arm"], paths
            assert isinstance(unreal.load_asset(paths[0]), unreal.SkeletalMesh)

            mesh = unreal.load_asset("/Game/Meshes/SK_Arm")
            assert isinstance(mesh, unreal.SkeletalMesh), mesh
            assert [str(n) for n in mesh.get_bone_names()] == ["Shoulder", "Elbow", "Wrist"]
            actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
            arm = actors.spawn_actor_from_class(unreal.SkeletalMeshActor, unreal.Vector(0, 0, 0))
            arm.set_actor_label("Arm")
            component = arm.get_editor_property("skeletal_mesh_component")
            assert isinstance(component, unreal.SkeletalMeshComponent)
            component.set_skeletal_mesh(mesh)
            reference = component.get_skinned_vertex_positions(0)
            assert len(reference) == mesh.get_num_vertices(0) > 0

            assert not component.set_bone_rotation_by_name("Knee", unreal.Rotator(roll=90))
            assert component.get_bone_rotation_by_name("Knee") is None
            with unreal.ScopedEditorTransaction("Bend the elbow"):
                assert component.set_bone_rotation_by_name("Elbow", unreal.Rotator(roll=90))
            assert component.get_bone_rotation_by_name("Elbow") == unreal.Rotator(roll=90)
            # The tip (the top cap's centre, after the side's 13 x 13 vertices) turns down about the elbow.
            tip = 13 * 13
            posed = component.get_skinned_vertex_positions(0)
            assert posed[tip].z < reference[tip].z - 50, (posed[tip], reference[tip])
            # The skinned positions come back as an unreal.Array that NumPy reads as (N, 3) doubles in place,
            # and keeps holding once the component has moved on to another pose.
            import numpy
            assert isinstance(posed, unreal.Array), type(posed)
            posed_xyz = numpy.asarray(posed)
            assert posed_xyz.shape == (len(posed), 3) and posed_xyz.dtype == numpy.float64, posed_xyz.shape
            assert unreal.Vector(*posed_xyz[tip]) == posed[tip]
            unreal.SystemLibrary.execute_console_command(None, "TRANSACTION UNDO")
            assert component.get_skinned_vertex_positions(0)[tip].is_near_equal(reference[tip])
            assert unreal.Vector(*posed_xyz[tip]) == posed[tip] and posed_xyz[tip][2] < reference[tip].z - 50
            unreal.SystemLibrary.execute_console_command(None, "TRANSACTION REDO")

            levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
            assert levels.save_current_level()
            assert levels.load_level("/Game/Maps/Example")
            loaded = [a for a in actors.get_all_level_actors() if a.get_actor_label() == "Arm"][0]
            pose = loaded.get_editor_property("skeletal_mesh_component").get_editor_property("bone_rotations")
            assert pose == {"Elbow": unreal.Rotator(roll=90)}, pose
        """.replace("ARM_FILE", repr(str(arm_file))))

    def test_world_partition_actors_load_and_unload_from_python(self):
        level = {
            "format": "tarvix.level", "version": 1,
            "actors": [{"name": "Ground", "class": "Actor"}],
            "world_partition": {"containers": [{"name": "MainGrid", "actors": [
                {"actor": {"name": "Near", "class": "StaticMeshActor"},
                 "bounds": {"min": {"X": 0, "Y": 0, "Z": 0}, "max": {"X": 100, "Y": 100, "Z": 100}}, "loaded": False},
                {"actor": {"name": "Far", "class": "StaticMeshActor"},
                 "bounds": {"min": {"X": 5000, "Y": 0, "Z": 0}, "max": {"X": 5100, "Y": 100, "Z": 100}},
                 "loaded": True},
            ]}]},
        }
        (self.project / "Content" / "Maps" / "Partitioned.level.json").write_text(json.dumps(level))
        self.run_script("""
            lib = unreal.WorldPartitionBlueprintLibrary
            levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
            actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
            assert levels.load_level("/Game/Maps/Partitioned")
            names = lambda: sorted(a.get_name() for a in actors.get_all_level_actors())
            assert names() == ["Far", "Ground"], names()

            descs = {d.actor_name: d for d in lib.get_actor_descs()}
            assert sorted(descs) == ["Far", "Near"], descs
            near = descs["Near"]
            assert len(near.guid) == 32 and not near.is_loaded and descs["Far"].is_loaded
            assert near.actor_class == "/Script/Engine.StaticMeshActor", near.actor_class
            assert near.bounds.max == unreal.Vector(100, 100, 100), near.bounds

            box = unreal.Box(unreal.Vector(-10, -10, -10), unreal.Vector(10, 10, 10))
            assert [d.actor_name for d in lib.get_intersecting_actor_descs(box)] == ["Near"]
            assert lib.load_actors([near.guid])
            assert names() == ["Far", "Ground", "Near"], names()
            near_actor = [a for a in actors.get_all_level_actors() if a.get_name() == "Near"][0]
            near_actor.set_actor_location(unreal.Vector(40, 0, 0), False, False)
            assert lib.unload_actors([near.guid])
            assert names() == ["Far", "Ground"], names()
            assert not lib.load_actors(["not-a-guid"])

            # Regions: everything whose bounds meet the box.
            everything = unreal.Box(unreal.Vector(-1, -1, -1), unreal.Vector(6000, 200, 200))
            assert lib.unload_region(everything)
            assert names() == ["Ground"], names()
            assert lib.load_region(everything)
            assert names() == ["Far", "Ground", "Near"], names()
            near_actor = [a for a in actors.get_all_level_actors() if a.get_name() == "Near"][0]
            assert near_actor.get_actor_location() == unreal.Vector(40, 0, 0), near_actor.get_actor_location()
        """)

    def test_the_example_level_script_rebuilds_the_shipped_level(self):
        shipped = json.loads((EXAMPLE / "Content" / "Maps" / "Example.level.json").read_text())
        code, log = run_editor(self.project, "--python", str(self.project / "Scripts" / "make_example_level.py"))
        self.assertEqual(code, 0, log[-4000:])
        rebuilt = json.loads((self.project / "Content" / "Maps" / "Example.level.json").read_text())
        self.assertEqual(rebuilt, shipped)

    def test_the_checkered_crate_draws_the_texture_imported_with_its_mesh(self):
        self.run_script("""
            actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
            crate = [a for a in actors.get_all_level_actors() if a.get_actor_label() == "Checkered crate"][0]
            material = crate.get_editor_property("static_mesh_component").get_material(0)
            assert material.get_name() == "M_CheckerCube_Checker", material
            texture = material.get_base_color_texture()
            assert texture.get_path_name() == "/Game/Meshes/T_CheckerCube_Checker.T_CheckerCube_Checker", texture
            assert (texture.get_editor_property("size_x"), texture.get_editor_property("size_y")) == (64, 64)
            assert texture.get_editor_property("srgb")
        """)

    def test_the_studio_scene_panel_lists_the_level(self):
        code, log = run_editor(self.project, "--studio", "--until-log", "Tarvix Studio scene:", "--timeout", "60")
        self.assertEqual(code, 0, log[-3000:])
        shipped = json.loads((EXAMPLE / "Content" / "Maps" / "Example.level.json").read_text())
        actors = len(shipped["actors"])
        components = sum(len(actor["components"]) for actor in shipped["actors"])
        self.assertIn(f"Tarvix Studio scene: {actors} actors, {components} components", log)


if __name__ == "__main__":
    unittest.main()
