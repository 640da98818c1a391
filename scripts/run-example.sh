#!/usr/bin/env bash
# Installs what is missing, builds, and runs the editor on the shipped example project:
#  1. the Landscape snapshot self-check ("Tarvix.MeshInspector.Landscape") in its own disposable project
#     (build/selfcheck/TarvixInspectorSelfCheck, made fresh each run), through the editor's automation command;
#  2. the example project: the editor opens /Game/Maps/Example and prints its outliner, opens
#     /Game/Maps/Inspection and snapshots each mesh component (static, instanced, posed skinned, Landscape with
#     holes), prints the arm's capture state, the scene revision and the unknown regions of the World Partition
#     actors left unloaded; opens /Game/Maps/Capture, writes the beauty camera's calibration, aligns the depth
#     capture to it and renders its passes, captures a panorama and exports a COLMAP folder; samples points on the
#     capture yard's meshes and prints how many of them each camera and scene capture sees (line of sight through
#     the Mesh2Points subsystem), writes the two point textures as images (points/point_positions.exr and
#     points/point_colors.png), imports the yard's LiDAR scan and pins it to the world origin, gives an actor a
#     city component and turns editor streaming on and off (all under examples/TarvixExample/Saved/Tarvix); opens
#     /Game/Maps/Rig, prints each camera carrier's outline and camera count, selects the spawn machine and writes
#     the viewport picture with its buttons (examples/TarvixExample/Saved/Tarvix/rig/viewport.png); runs the mesh
#     query demo in the editor's Python, then opens the Tarvix Studio window
#     headless: the page performs one action round trip through the bridge and the Python layer, prints the
#     decoded answer ("Tarvix Studio answer: ..."), lists the open level in its Scene panel and the level's carriers
#     and spawn machine in its Rig panel ("Tarvix Studio rig: ...").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/install-page-libraries.sh
cmake --preset default
cmake --build --preset default --target editor TarvixEditor meshquery meshquery_build

selfcheck=build/selfcheck/TarvixInspectorSelfCheck
rm -rf "$selfcheck"
mkdir -p "$selfcheck/Content"
build/default/bin/editor --project "$selfcheck" --exec "Automation RunTests Tarvix.MeshInspector.Landscape"

exec build/default/bin/editor --project examples/TarvixExample \
  --exec "py import tarvix_scene; tarvix_scene.print_outliner()" \
  --exec "py import runpy; _ = runpy.run_path('examples/TarvixExample/Scripts/inspect_level.py', run_name='__main__')" \
  --exec "py import runpy; _ = runpy.run_path('examples/TarvixExample/Scripts/capture_level.py', run_name='__main__')" \
  --exec "py import runpy; _ = runpy.run_path('examples/TarvixExample/Scripts/points_level.py', run_name='__main__')" \
  --exec "py import runpy; _ = runpy.run_path('examples/TarvixExample/Scripts/rig_level.py', run_name='__main__')" \
  --python examples/TarvixExample/Scripts/meshquery_demo.py \
  --studio --until-log "Tarvix Studio rig:" --timeout 120
