#!/usr/bin/env bash
# Installs what is needed, builds, registers the component programs and starts the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build=${BAZVIN_BUILD_DIR:-build}
# The component programs register their D-Bus activation files themselves.
for component in "$build"/src/peer/download/BazvinDL "$build"/src/peer/upload/BazvinUL; do
  [ -x "$component" ] && "$component" --regserver || true
done
exec "$build"/src/app/bazvin "$@"
