"""The scripted half of the bench: spawn actors, move each in its own transaction, undo everything the undo buffer
holds. Prints one line of seconds per phase, which script_bench.cpp prints beside its own."""

import sys
import time

import unreal

count = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)

start = time.perf_counter()
with unreal.ScopedEditorTransaction("Spawn"):
    spawned = [actors.spawn_actor_from_class(unreal.StaticMeshActor, unreal.Vector(index, 0, 0))
               for index in range(count)]
spawned_at = time.perf_counter()
for index, actor in enumerate(spawned):
    with unreal.ScopedEditorTransaction("Move"):
        actor.set_actor_location(unreal.Vector(index, 100, 0), False, False)
moved_at = time.perf_counter()
undone = 0
while unreal.ScriptBenchHelpers.undo():   # the bench's own helper: one undo, False when nothing is left
    undone += 1
undone_at = time.perf_counter()
print("SCRIPT-BENCH {} {:.6f} {:.6f} {:.6f} {}".format(
    count, spawned_at - start, moved_at - spawned_at, undone_at - moved_at, undone))
