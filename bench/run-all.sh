#!/usr/bin/env bash
# Prints the program's figures side by side in one run (a benchmark, not a test):
# the client's start to its window shown, its resident memory after start and its CPU while
# idle online against the local marketplace, then the peer-listing, grid-sort, HTTP-header
# and transfer-monitor benchmarks.
#   bash bench/run-all.sh [idle seconds, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
idle=${1:-60}
build=${BAZVIN_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DBAZVIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(bash scripts/build-jobs.sh)}" --target bazvin BazvinDL BazvinUL \
  bazvin-test-market bazvin-e2e-account bench_peer_transfer bench_grid_sort bench_http_header \
  bench_transfer_monitor >/dev/null

scratch=$(mktemp -d)
cleanup() {
  [ -n "${client_pid:-}" ] && kill "$client_pid" 2>/dev/null || true
  [ -n "${market_pid:-}" ] && kill "$market_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch"/{data,config,cache,state,runtime,home}
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime" BAZVIN_HOME="$scratch/home"

display=:$((200 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
"$build"/tests/support/bazvin-test-market --user bench:benchpw1 >"$scratch/ports" &
market_pid=$!
for _ in $(seq 1 100); do grep -q "web port" "$scratch/ports" && break; sleep 0.1; done
web_port=$(sed -n 's/^web port \([0-9]*\)$/\1/p' "$scratch/ports")
"$build"/tests/e2e/bazvin-e2e-account --user bench --password benchpw1 --email bench@example.org \
  --listen-port $((20000 + RANDOM % 20000))

page_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The client in a session bus of its own; start to its frame window mapped on the display.
cat >"$scratch/client.sh" <<INNER
"$build/src/peer/download/BazvinDL" --regserver
"$build/src/peer/upload/BazvinUL" --regserver
start=\$(date +%s.%N)
DISPLAY=$display QT_QPA_PLATFORM=xcb BAZVIN_WEB_HOST=127.0.0.1 BAZVIN_WEB_PORT=$web_port \
  "$build/src/app/bazvin" >"$scratch/client.log" 2>&1 &
echo \$! >"$scratch/client.pid"
DISPLAY=$display xdotool search --sync --onlyvisible --name "^Bazvin\$" >/dev/null
awk -v a="\$(date +%s.%N)" -v b="\$start" 'BEGIN { print a - b }' >"$scratch/start.s"
sleep $((idle + 10))
INNER
dbus-run-session -- bash "$scratch/client.sh" &
session_pid=$!
for _ in $(seq 1 300); do [ -s "$scratch/start.s" ] && break; sleep 0.1; done
client_pid=$(cat "$scratch/client.pid")
sleep 5 # log-in and going online
rss_start=$(page_kb "$client_pid")
ticks_before=$(cpu_ticks "$client_pid")
sleep "$idle"
ticks_after=$(cpu_ticks "$client_pid")
hz=$(getconf CLK_TCK)

printf '\n%-48s %s\n' "figure" "value"
printf '%-48s %.2f s\n' "start to main window shown" "$(cat "$scratch/start.s")"
printf '%-48s %d MB\n' "resident memory after start (online)" $((rss_start / 1024))
printf '%-48s %.2f %% of one core\n' "idle CPU over ${idle} s online" \
  "$(awk -v t=$((ticks_after - ticks_before)) -v hz="$hz" -v s="$idle" 'BEGIN { print t * 100 / hz / s }')"
kill "$client_pid" 2>/dev/null || true
wait "$session_pid" 2>/dev/null || true

echo
echo "== peer listing (20 files, 2 MB) against the protocol floor"
dbus-run-session -- "$build"/bench/bench_peer_transfer 2>/dev/null
echo "== grid sort (10,000 rows)"
QT_QPA_PLATFORM=offscreen "$build"/bench/bench_grid_sort 2>/dev/null
echo "== HTTP header parsing"
"$build"/bench/bench_http_header 2>/dev/null | tail -n +1
echo "== transfer monitor cost"
dbus-run-session -- env QT_QPA_PLATFORM=offscreen "$build"/bench/bench_transfer_monitor 10 10 2>/dev/null
