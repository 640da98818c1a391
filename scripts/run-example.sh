#!/usr/bin/env bash
# Installs what is missing, builds, and runs the editor on the shipped example project: the editor
# opens the project's level /Game/Maps/Example and prints its outliner (actors and components), the
# mesh query demo runs in the editor's Python, then the Tarvix Studio window opens headless, the page
# performs one action round trip through the bridge and the Python layer, prints the decoded answer
# it received ("Tarvix Studio answer: ...") and lists the level in its Scene panel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/install-page-libraries.sh
cmake --preset default
cmake --build --preset default --target editor TarvixEditor meshquery
exec build/default/bin/editor --project examples/TarvixExample \
  --exec "py import tarvix_scene; tarvix_scene.print_outliner()" \
  --python examples/TarvixExample/Scripts/meshquery_demo.py \
  --studio --until-log "Tarvix Studio scene:" --timeout 120
