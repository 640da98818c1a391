#!/usr/bin/env bash
# Installs what is missing, builds, and runs the editor on the shipped example project:
# the mesh query demo runs in the editor's Python, then the Tarvix Studio window opens headless,
# the page performs one action round trip through the bridge and the Python layer, and the
# editor prints the decoded answer the page received ("Tarvix Studio answer: ...").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default --target editor TarvixEditor meshquery
exec build/default/bin/editor --project examples/TarvixExample \
  --python examples/TarvixExample/Scripts/meshquery_demo.py \
  --studio --until-log "Tarvix Studio answer:" --timeout 120
