"""Opens /Game/Maps/Rig and shows its camera rig: prints each carrier's outline and camera count, selects the spawn
machine with its chord (Shift+Alt+M, as a user presses it) and writes the level viewport's picture, the carriers'
outlines with the spawn machine's buttons beside it, to the project's Saved/Tarvix/rig/viewport.png.

Run inside the editor: `editor --project examples/TarvixExample --python examples/TarvixExample/Scripts/rig_level.py`.
"""

import tarvix_rig_panel
import unreal

# Where the picture is taken from: behind and above the spawn machine, looking across both rows of carriers.
VIEW_LOCATION = unreal.Vector(-1100.0, 0.0, 650.0)
VIEW_ROTATION = unreal.Rotator(pitch=-28.0, yaw=0.0, roll=0.0)

levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
if not levels.load_level("/Game/Maps/Rig"):
    raise RuntimeError("could not open /Game/Maps/Rig")


def check(answer, what):
    if answer["status"] != "ok":
        raise RuntimeError(f"{what}: {answer['message']}")
    return answer


rig = check(tarvix_rig_panel.list_rig(), "listing the rig")
for carrier in rig["carriers"]:
    if "error" in carrier:
        raise RuntimeError(carrier["error"])
    print(f"{carrier['label']} ({carrier['c_label']}, category {carrier['category']}): {carrier['outline_text']}, "
          f"{carrier['camera_count']} cameras" + (f" ({carrier['empty_reason']})" if carrier["empty_reason"] else ""))

check(tarvix_rig_panel.run_word("select"), "selecting the spawn machine")  # the Spawn Machine logs what it did
unreal.SystemLibrary.execute_console_command(None, "Editor.SetViewportSize 1920 1080")
unreal.get_editor_subsystem(unreal.UnrealEditorSubsystem).set_level_viewport_camera_info(VIEW_LOCATION, VIEW_ROTATION)
picture = check(tarvix_rig_panel.save_viewport(), "saving the viewport picture")
print(f"Viewport picture with the spawn machine's buttons -> {picture['file']}")
print("Rig: done")
