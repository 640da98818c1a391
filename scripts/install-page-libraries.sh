#!/usr/bin/env bash
# Installs the Studio page's libraries (three.js) from the npm registry into Plugins/Tarvix/Resources/UI/node_modules,
# exactly as its package-lock.json pins them. Runs `npm ci` only when node_modules is missing or the lock file changed
# since the last install (a copy of the installed lock file is kept in node_modules), so the second run costs nothing.
set -euo pipefail
cd "$(dirname "$0")/../Plugins/Tarvix/Resources/UI"
installed=node_modules/.tarvix-installed-lock.json
if [[ -d node_modules ]] && cmp -s package-lock.json "$installed"; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "install-page-libraries: npm is missing; run scripts/install-deps.sh as root" >&2
  exit 1
fi
echo "install-page-libraries: npm ci in $(pwd)"
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json "$installed"
