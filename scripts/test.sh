#!/usr/bin/env bash
# Installs what is missing, builds everything from nothing and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/install-page-libraries.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
