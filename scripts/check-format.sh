#!/usr/bin/env bash
# Lists the C and C++ files git tracks that differ from the root .clang-format, and fails when there are any.
# Usage: scripts/check-format.sh [--fix]   (--fix formats them in place instead)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
differ=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done
if ((${#differ[@]})); then
  printf 'check-format: %d files differ from .clang-format (scripts/check-format.sh --fix formats them):\n' "${#differ[@]}" >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
