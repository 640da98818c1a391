"""Opens /Game/Maps/Capture and renders what a reconstruction pipeline needs of it: the beauty camera's
calibration at 1920 x 1080, the depth capture aligned to it and rendered (every pass), a panorama from the yard's
middle, and a COLMAP folder of every calibrated view. Everything goes to the project's Saved/Tarvix folder.

Run inside the editor: `editor --project examples/TarvixExample --python examples/TarvixExample/Scripts/capture_level.py`.
"""

import json
import os

import tarvix_capture
import unreal

levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
if not levels.load_level("/Game/Maps/Capture"):
    raise RuntimeError("could not open /Game/Maps/Capture")

actors = {actor.get_actor_label(): actor for actor in
          unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()}
beauty = actors["Beauty"].get_editor_property("camera_component")
depth = actors["DepthCapture"].get_editor_property("capture_component2d")
panorama_position = actors["PanoramaPosition"].get_editor_property("capture_component2d")


def check(answer, what):
    if answer["status"] != "ok":
        raise RuntimeError(f"{what}: {answer['message']}")
    return answer


calibration = check(tarvix_capture.calibrate_camera(beauty, 1920, 1080), "calibrating the beauty camera")
k = calibration["calibration"]
print(f"Beauty camera at 1920 x 1080: fx {k['fx']:.3f} fy {k['fy']:.3f} cx {k['cx']:.1f} cy {k['cy']:.1f} "
      f"-> {calibration['file']}")

aligned = check(tarvix_capture.align_capture(beauty, depth), "aligning the depth capture")["alignment"]
print(f"Depth capture aligned at {aligned['width']} x {aligned['height']}: fx {aligned['fx']:.3f} "
      f"cx {aligned['cx']:.1f} cy {aligned['cy']:.1f} (custom projection {aligned['custom_projection']})")

rendered = check(tarvix_capture.render_capture(depth), "rendering the depth capture")
for name, entry in rendered["passes"].items():
    print(f"  {name}: " + ", ".join(os.path.relpath(path, rendered["folder"]) for path in entry["files"]))
for name, reason in rendered["skipped"].items():
    print(f"  {name}: not rendered ({reason})")

panorama = check(tarvix_capture.capture_panorama(panorama_position, 2048), "capturing the panorama")
print(f"Panorama {panorama['width']} x {panorama['height']} -> {panorama['file']}")

folder = os.path.join(tarvix_capture.work_dir(), "colmap")
export = check(tarvix_capture.export_colmap(folder, 1920, 1080), "exporting for reconstruction")
print(f"COLMAP folder {export['folder']}: {len(export['images'])} images "
      f"({', '.join(image['image'] for image in export['images'])}), {len(export['skipped'])} skipped")
for skipped in export["skipped"]:
    print(f"  skipped {skipped['component']}: {skipped['reason']}")
print("Capture: done")
