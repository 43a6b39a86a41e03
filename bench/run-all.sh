#!/usr/bin/env bash
# Prints the program's figures side by side in one run (a benchmark, not a test), on a desktop
# of its own (an X server that picks a free display, with a window manager: the test desktop):
#  - the client's start until its window is shown, beside a bare Qt window started the same
#    way (each in a session bus of its own; the median of several starts);
#  - its resident memory after start, online against the local marketplace, its CPU while
#    idle online, its resident memory after a search that finds 1,000 listings and its CPU
#    while idle after that search;
#  - the peer-listing, grid-sort, HTTP-header and transfer-monitor benchmarks;
#  - the own listings' load and the Sell grids' fill at 10,000 to 40,000 listings, the saved
#    ads' load at 8,000 to 32,000, and the start with an empty program folder, one at the
#    program's limits and one holding a 100 MB file of each kind in alternating rounds, and
#    the system calls that 10,000 saved ads add to the start (bench/program-folder.sh);
# then one table of the figures against their goals (bench/goals.sh); last the seller soak
# (bench/seller-soak.sh), with its own lines against its goal.
#   bash bench/run-all.sh [idle seconds, default 60]
# Environment: BAZVIN_BENCH_BUILD_DIR (default build-bench), JOBS (compile jobs),
# BENCH_STARTS (starts of each window program, default 5), SOAK_SECONDS (each run of the
# seller soak, default 600; 0 leaves it out), and bench/program-folder.sh's ROUNDS,
# STRACE_ROUNDS and BENCH_INSTRUMENTS.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${BAZVIN_TEST_DESKTOP:-}" ]; then
  exec env -u DBUS_SESSION_BUS_ADDRESS tests/support/desktop/bazvin-test-desktop --no-tray -- \
    bash bench/run-all.sh "$@"
fi
idle=${1:-60}
starts=${BENCH_STARTS:-5}
hits=1000
build=${BAZVIN_BENCH_BUILD_DIR:-build-bench}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBAZVIN_BUILD_BENCH=ON \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(bash scripts/build-jobs.sh)}" --target bazvin BazvinDL BazvinUL \
  bazvin-test-market bazvin-e2e-account bench_bare_window bench_peer_transfer bench_grid_sort \
  bench_http_header bench_transfer_monitor bench_own_listings bench_saved_ads >/dev/null
build=$(cd "$build" && pwd)
bazvin=$build/src/app/bazvin
picture=$build/bench-search-hits.png

scratch=$(mktemp -d)
cleanup() {
  [ -n "${window_pid:-}" ] && kill "$window_pid" 2>/dev/null || true
  [ -n "${market_pid:-}" ] && kill "$market_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch"/{data,config,cache,state,runtime,home}
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime" BAZVIN_HOME="$scratch/home"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER
export BENCH_FIGURES=$scratch/figures
figure() { echo "$1 $2" >>"$BENCH_FIGURES"; }
"$build"/tests/support/bazvin-test-market --user bench:benchpw1 --fill "$hits" >"$scratch/ports" &
market_pid=$!
for _ in $(seq 1 100); do grep -q "web port" "$scratch/ports" && break; sleep 0.1; done
web_port=$(sed -n 's/^web port \([0-9]*\)$/\1/p' "$scratch/ports")
"$build"/tests/e2e/bazvin-e2e-account --user bench --password benchpw1 --email bench@example.org \
  --listen-port $((20000 + RANDOM % 20000))
export BAZVIN_WEB_HOST=127.0.0.1 BAZVIN_WEB_PORT=$web_port

page_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# idle_cpu PID SECONDS: the process's CPU over the next SECONDS in % of one core. perf's
# task clock counts every thread to the microsecond, those that end within the time too
# ("<not counted>": no thread ran at all); without perf, the clock ticks in /proc
# (hundredths of a second) count.
idle_cpu() {
  local ms ticks
  ms=$(perf stat -e task-clock -x, -p "$1" sleep "$2" 2>&1 >/dev/null |
    awk -F, '$3 == "task-clock" { print ($1 == "<not counted>") ? 0 : $1 }')
  if [[ $ms =~ ^[0-9.]+$ ]]; then
    awk -v ms="$ms" -v s="$2" 'BEGIN { printf "%.3f", ms / 10 / s }'
  else
    ticks=$(cpu_ticks "$1")
    sleep "$2"
    awk -v t=$(($(cpu_ticks "$1") - ticks)) -v hz="$(getconf CLK_TCK)" -v s="$2" \
      'BEGIN { printf "%.2f", t * 100 / hz / s }'
  fi
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One desktop session: a session bus of its own, the component programs registered in it (as
# their install step does), then the program started and timed until a window of the given
# title is mapped on the display. Its bus address, pid and seconds to the window are left
# beside the log; the session ends with the program.
cat >"$scratch/session.sh" <<'INNER'
set -u
out=$1 program=$2 title=$3
shift 3
for component in "$@"; do "$component" --regserver >/dev/null 2>&1; done
echo "$DBUS_SESSION_BUS_ADDRESS" >"$out.bus"
start=$(date +%s%N)
"$program" >"$out.log" 2>&1 &
pid=$!
echo "$pid" >"$out.pid"
# Polled every 10 ms: xdotool's own --sync waits half a second between looks.
until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
  kill -0 "$pid" 2>/dev/null || exit 1
  sleep 0.01
done
echo $(( ($(date +%s%N) - start) / 1000000 )) >"$out.ms"
wait "$pid"
INNER

# start_window NAME PROGRAM TITLE [COMPONENT...]: starts one session and waits (bounded) for
# the window; sets window_pid and session_pid.
start_window() {
  local out=$scratch/$1
  rm -f "$out".{bus,pid,ms,log}
  dbus-run-session -- bash "$scratch/session.sh" "$out" "${@:2}" >/dev/null 2>&1 &
  session_pid=$!
  for _ in $(seq 1 600); do
    [ -s "$out.ms" ] && break
    kill -0 "$session_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$out.ms" ] || { echo "$1: no window shown within 60 s" >&2; cat "$out.log" >&2 || true; exit 1; }
  window_pid=$(cat "$out.pid")
}
stop_window() {
  kill "$window_pid" 2>/dev/null || true
  wait "$session_pid" 2>/dev/null || true
  window_pid=
}

client_start() {
  start_window client "$bazvin" '^Bazvin$' "$build/src/peer/download/BazvinDL" \
    "$build/src/peer/upload/BazvinUL"
  cat "$scratch/client.ms" >>"$scratch/client-starts"
}

# The starts alternate, so load from other work on the machine falls on both alike. The
# client logs in each time before it is stopped; the last start stays for the figures below.
for run in $(seq 1 "$starts"); do
  start_window bare "$build/bench/bench_bare_window" '^Bare Qt window$'
  cat "$scratch/bare.ms" >>"$scratch/bare-starts"
  sleep 1
  stop_window
  client_start
  sleep 5
  if [ "$run" -lt "$starts" ]; then stop_window; fi
done
client_pid=$window_pid
bare_ms=$(median <"$scratch/bare-starts")
client_ms=$(median <"$scratch/client-starts")

sleep 5 # log-in and going online
rss_start=$(page_kb "$client_pid")
idle_pct=$(idle_cpu "$client_pid" "$idle")

# The search, given as a second start's launch command: the running client takes it over
# and asks the marketplace for the filler seller's listings. The hits arrive one per 20 ms
# drain of the server link, within the search's 20-second wait; the search has ended once
# the client's CPU time stops growing as it did while the hits came in.
bus=$(cat "$scratch/client.bus")
DBUS_SESSION_BUS_ADDRESS=$bus "$bazvin" "bazvin:Search?user=filler" >"$scratch/second-start.log" 2>&1
searched=$(date +%s)
sleep 20
last=$(cpu_ticks "$client_pid") quiet=0
while [ $quiet -lt 3 ] && [ $(($(date +%s) - searched)) -lt 90 ]; do
  sleep 1
  now=$(cpu_ticks "$client_pid")
  if [ $((now - last)) -lt 3 ]; then quiet=$((quiet + 1)); else quiet=0; fi
  last=$now
done
search_s=$(($(date +%s) - searched - quiet))
rss_hits=$(page_kb "$client_pid")
# Idle again once the search is over: the server link's drain must not keep waking it.
idle_after_pct=$(idle_cpu "$client_pid" "$idle")
import -window root "$picture" 2>/dev/null || true
# How many hits the client shows, read from its status bar as a screen reader would: the
# accessibility bus is switched on only now, so the figures above are taken without it.
DBUS_SESSION_BUS_ADDRESS=$bus dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
  >/dev/null 2>&1 || true
sleep 2
echo '{"op": "texts", "roles": ["label"]}' | DBUS_SESSION_BUS_ADDRESS=$bus timeout 60 \
  /usr/bin/python3 tests/e2e/atspi_agent.py "$scratch/status" >/dev/null 2>&1 || true
received=$(grep -o '[0-9]* of [0-9]* listings received' "$scratch/status" 2>/dev/null | head -1 || true)
stop_window

echo
echo "== the client, against a bare Qt window started the same way (median of $starts starts)"
printf '%-48s %s ms, each start: %s\n' "bare Qt window: start to window shown" "$bare_ms" \
  "$(paste -sd' ' "$scratch/bare-starts")"
printf '%-48s %s ms, each start: %s\n' "client: start to main window shown" "$client_ms" \
  "$(paste -sd' ' "$scratch/client-starts")"
printf '%-48s %d MB\n' "resident memory after start (online)" $((rss_start / 1024))
printf '%-48s %s %% of one core\n' "idle CPU over ${idle} s online" "$idle_pct"
printf '%-48s %d MB (%s in about %d s; picture: %s)\n' \
  "resident memory after a search of $hits hits" $((rss_hits / 1024)) "${received:-hits not read}" \
  "$search_s" "$picture"
printf '%-48s %s %% of one core\n' "idle CPU over ${idle} s after that search" "$idle_after_pct"

echo
echo "== peer listing (20 files, 2 MB) against the protocol floor"
dbus-run-session -- "$build"/bench/bench_peer_transfer 2>/dev/null | tee "$scratch/listing"
echo "== grid sort (10,000 rows)"
QT_QPA_PLATFORM=offscreen "$build"/bench/bench_grid_sort 2>/dev/null | tee "$scratch/sort"
echo "== HTTP header parsing"
"$build"/bench/bench_http_header 2>/dev/null | tee "$scratch/header"
echo "== transfer monitor cost"
dbus-run-session -- env QT_QPA_PLATFORM=offscreen "$build"/bench/bench_transfer_monitor 10 10 2>/dev/null |
  tee "$scratch/monitor"

echo "== the own listings' load and the Sell grids' fill"
QT_QPA_PLATFORM=offscreen "$build"/bench/bench_own_listings 2>/dev/null | tee "$scratch/own"
echo "== the saved ads' load"
QT_QPA_PLATFORM=offscreen "$build"/bench/bench_saved_ads 2>/dev/null | tee "$scratch/saved"
echo "== the start with a full program folder"
bash bench/program-folder.sh "$build"

# The figures read from the benchmarks' outputs, then the table against the goals.
figure start_bare_ms "$bare_ms"
figure start_client_ms "$client_ms"
figure rss_start_mb $((rss_start / 1024))
figure idle_s "$idle"
figure idle_pct "$idle_pct"
figure hits "$hits"
figure rss_hits_mb $((rss_hits / 1024))
figure hits_received "${received:-hits not read}"
figure idle_after_pct "$idle_after_pct"
figure listing_ratio "$(sed -n 's/^ratio to the floor: *\([0-9.]*\).*/\1/p' "$scratch/listing")"
for by in price date title; do
  figure "sort_${by}_ms" "$(sed -n "s/^sort by $by *: grid *\([0-9.]*\) ms.*/\1/p" "$scratch/sort")"
  figure "sort_${by}_ratio" "$(sed -n "s/^sort by $by *:.*ratio \([0-9.]*\).*/\1/p" "$scratch/sort")"
done
figure monitor_per_transfer_ms "$(sed -n 's/.*, \([0-9.]*\) ms per transfer and tick$/\1/p' "$scratch/monitor")"
figure monitor_idle_pct "$(sed -n 's/^  idle .* = \([0-9.]*\) % of one core$/\1/p' "$scratch/monitor")"
figure own_row "$(awk '$1 ~ /^[0-9]+$/ { last = $0 } END { split(last, f)
  printf "%s ms + %s ms for %s, %s B a grid row", f[2], f[3], f[1], f[5] }' "$scratch/own")"
figure own_growth "$(sed -n 's/^time per listing .*: at most \([0-9.]*\)x$/\1/p' "$scratch/own")"
figure saved_ads_row "$(awk '$1 ~ /^[0-9]+$/ { last = $0 } END { split(last, f)
  printf "%s ms for %s, %s B an ad", f[2], f[1], f[3] }' "$scratch/saved")"
figure saved_ads_growth "$(sed -n 's/^time per saved ad .*: at most \([0-9.]*\)x$/\1/p' "$scratch/saved")"
echo
bash bench/goals.sh "$BENCH_FIGURES"

# The seller soak, plain and with an accessibility client: ten minutes each by default.
if [ "${SOAK_SECONDS:-600}" -gt 0 ]; then
  echo
  BAZVIN_BENCH_BUILD_DIR=$build bash bench/seller-soak.sh "${SOAK_SECONDS:-600}"
fi
