#!/usr/bin/env bash
# build.sh - configures and builds into build/ (or the folder given), passing
# any further arguments to CMake. TARGETS, when set, names what to build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
# Builds beside each other in one folder (two runs of one clone) take turns.
mkdir -p "$build"
exec 9> "$build/.build-lock"
flock 9
cmake -S "$top" -B "$build" "$@" > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }
targets=()
for target in ${TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
