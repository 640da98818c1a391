#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the example need (nodejs and npm install the
# Studio page's libraries: scripts/install-page-libraries.sh).
# Packages already present are left alone, so the second run costs nothing.
# Usage: scripts/install-deps.sh [--bench]   (--bench adds CGAL for the benchmarks)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-dev python3-numpy pybind11-dev
  nlohmann-json3-dev libpng-dev libjpeg62-turbo-dev libassimp-dev libassimp5
  libembree-dev libtbb-dev libopenexr-dev
  libcairo2-dev fonts-dejavu-core
  python3-jsonschema python3-pil mypy
  chromium
  xvfb xauth
  nodejs
)
# Debian's npm, unless the installed Node.js brings its own.
command -v npm >/dev/null || packages+=(npm)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libcgal-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: missing packages: ${missing[*]}; run this script as root" >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
