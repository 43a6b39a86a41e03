#!/usr/bin/env bash
# Installs what is needed, builds, registers the component programs and starts the client.
# Without a marketplace of your own (BAZVIN_WEB_HOST unset) it starts the local marketplace
# bazvin-test-market on loopback and points the client at it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build=${BAZVIN_BUILD_DIR:-build}
# The component programs register their D-Bus activation files themselves.
for component in "$build"/src/peer/download/BazvinDL "$build"/src/peer/upload/BazvinUL; do
  [ -x "$component" ] && "$component" --regserver || true
done

if [ -z "${BAZVIN_WEB_HOST:-}" ]; then
  market="$build"/tests/support/bazvin-test-market
  if [ ! -x "$market" ]; then
    echo "run.sh: $market is missing; set BAZVIN_WEB_HOST to use a marketplace" >&2
    exit 1
  fi
  ports=$(mktemp)
  "$market" --user "${BAZVIN_DEMO_USER:-demo:demo1234}" >"$ports" &
  market_pid=$!
  trap 'kill "$market_pid" 2>/dev/null || true; rm -f "$ports"' EXIT
  web_port=
  for _ in $(seq 1 100); do
    web_port=$(sed -n 's/^web port \([0-9]*\)$/\1/p' "$ports")
    [ -n "$web_port" ] && break
    kill -0 "$market_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$web_port" ]; then
    echo "run.sh: the local marketplace did not start" >&2
    exit 1
  fi
  export BAZVIN_WEB_HOST=127.0.0.1 BAZVIN_WEB_PORT="$web_port"
  echo "run.sh: local marketplace on 127.0.0.1, web port $web_port (user ${BAZVIN_DEMO_USER:-demo:demo1234})"
  "$build"/src/app/bazvin "$@"
else
  exec "$build"/src/app/bazvin "$@"
fi
