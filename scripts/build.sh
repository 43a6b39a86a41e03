#!/usr/bin/env bash
# Configures (once) and builds the tree in build/ (or $BAZVIN_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BAZVIN_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BAZVIN_BUILD_TYPE:-RelWithDebInfo} ${BAZVIN_CMAKE_ARGS:-}
fi
# Compiler jobs by available memory, not by cores alone (scripts/build-jobs.sh).
cmake --build "$build" --parallel "$(bash scripts/build-jobs.sh)"
