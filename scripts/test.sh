#!/usr/bin/env bash
# Installs what is needed, builds and runs every test through CTest: offscreen, inside a
# private D-Bus session, with temporary XDG folders and program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build=$(realpath "${BAZVIN_BUILD_DIR:-build}")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{data,config,cache,state,runtime,home}
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/runtime" BAZVIN_HOME="$scratch/home"
export QT_QPA_PLATFORM=offscreen

dbus-run-session -- ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" ${BAZVIN_CTEST_ARGS:-}
