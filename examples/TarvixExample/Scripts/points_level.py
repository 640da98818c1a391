"""Opens /Game/Maps/Capture and runs the Points tools on it: points sampled on the yard's meshes and verified from
each camera and scene capture (the counts are printed, one line a camera), the two point textures written as
images (Saved/Tarvix/points/point_positions.exr and point_colors.png), the yard's LiDAR scan
(Content/Scans/YardScan.ply, from make_point_scan.py) imported and pinned to the world origin, an actor given a city
component, and the editor streaming switch turned on and off.

Run inside the editor: `editor --project examples/TarvixExample --python examples/TarvixExample/Scripts/points_level.py`.
"""

import os

import tarvix_points
import unreal

POINT_COUNT = 4000
SEED = 7

levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
if not levels.load_level("/Game/Maps/Capture"):
    raise RuntimeError("could not open /Game/Maps/Capture")


def check(answer, what):
    if answer["status"] != "ok":
        raise RuntimeError(f"{what}: {answer['message']}")
    return answer


checked = check(tarvix_points.verify_level(POINT_COUNT, SEED), "verifying the points")
tarvix_points.print_report(checked)

geometry = checked["geometry"]
textures = check(tarvix_points.write_textures(geometry["points"], geometry["seen_by"]), "writing the point textures")
print(f"Point textures {textures['side']} x {textures['side']}: {textures['position_file']}, {textures['color_file']}")

scan = os.path.join(unreal.Paths.project_content_dir(), "Scans", "YardScan.ply")
pinned = check(tarvix_points.lock_point_cloud(file=scan), "pinning the yard's scan")
print(f"LiDAR scan {pinned['asset']}: {pinned['point_count']} points, offset {pinned['offset_before_cm']} -> "
      f"{pinned['offset_after_cm']} cm")

# A city component on an anchor actor: the component class stands in for an outside plug-in's, chosen at run time.
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
anchor = actors.spawn_actor_from_class(unreal.Actor, unreal.Vector(0, 0, 0), unreal.Rotator())
anchor.set_actor_label("CityAnchor")
city = unreal.TarvixBridge.create_city_component(anchor, unreal.SceneComponent, "CityTileset")
again = unreal.TarvixBridge.create_city_component(anchor, unreal.SceneComponent, "CityTileset")
if city is None or again != city:
    raise RuntimeError("the city component was not created once and found again")
print(f"City component {city.get_path_name()} ({type(city).__name__}) on {anchor.get_actor_label()}")

on = check(tarvix_points.set_streaming(True), "beginning streaming updates")
print(f"Streaming on: {on['editor']}")
off = check(tarvix_points.set_streaming(False), "ending streaming updates")
print(f"Streaming off: {off['editor']}")
print("Points: done")
