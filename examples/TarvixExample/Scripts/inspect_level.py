"""Opens /Game/Maps/Inspection and shows what the Mesh Inspector sees: a snapshot of every mesh component (static,
instanced, posed skinned, Landscape with holes), the skinned arm's capture state, the scene revision before and
after an edit, and the unknown regions of the World Partition actors left unloaded.

Run inside the editor: `editor --project examples/TarvixExample --python examples/TarvixExample/Scripts/inspect_level.py`.
"""

import json

import tarvix_inspector
import unreal

bridge = unreal.TarvixBridge
levels = unreal.get_editor_subsystem(unreal.LevelEditorSubsystem)
if not levels.load_level("/Game/Maps/Inspection"):
    raise RuntimeError("could not open /Game/Maps/Inspection")

print("Snapshots of /Game/Maps/Inspection:")
entries = tarvix_inspector.snapshot_level()
failed = [entry for entry in entries if entry["result"].get("status") != "ok"]

actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem).get_all_level_actors()
arm = next(actor for actor in actors if actor.get_actor_label() == "Arm")
state = json.loads(bridge.get_mesh_component_capture_state(arm.get_components_by_class(unreal.SkeletalMeshComponent)[0]))
print("Capture state of the arm:", json.dumps(state))

revision = bridge.get_inspector_scene_revision()
crate = next(actor for actor in actors if actor.get_actor_label() == "Crate")
root = crate.get_editor_property("root_component")
with unreal.ScopedEditorTransaction("Nudge the crate"):
    # An edit through the property pipeline, as the details panel makes it.
    root.set_editor_property("relative_location", root.get_editor_property("relative_location") + unreal.Vector(0, 0, 10))
print(f"Scene revision: {revision} before moving the crate, {bridge.get_inspector_scene_revision()} after")

regions = json.loads(bridge.get_inspector_unknown_regions())
print(f"Unknown regions (metres, Y negated): {len(regions)}")
for region in regions:
    print(f"  box centre {region['center']} size {region['size']}")

print(f"Inspection: {len(entries) - len(failed)} of {len(entries)} components snapshotted, {len(regions)} unknown regions")
if failed:
    raise RuntimeError(f"{len(failed)} components were not snapshotted")
