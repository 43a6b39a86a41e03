#!/usr/bin/env bash
# The client's start with a full program folder (a benchmark, not a test): an empty folder,
# a folder at the program's limits (32,767 own listings at their fields' limits with their
# ad folders, 10,000 saved ads, 10,000 saved searches, 500 custom categories) and a folder
# holding a 100 MB file of each kind (listings.dat, sa.dat, srchhist.dat, custcat.dat and a
# 100 MB value in the settings). Each start runs on a desktop of its own (an X server that
# picks a free display, with a window manager) in a session bus of its own, logged in to the
# local marketplace, and is timed until the main window is shown and until the start has
# settled (the client's CPU time stands still for a second: the files loaded and the grids
# filled); the resident memory is read then, with the peak beside it. The three folders run
# in alternating rounds (ROUNDS, default 5), each start from a fresh copy of its folder, and
# the medians and ranges are printed, with the ratios of the settled starts to the empty
# folder's. Then the system calls of a start to settled (strace -f -c): an empty folder
# against one holding 10,000 saved ads with their folders (STRACE_ROUNDS, default 3,
# alternating; medians).
# With BENCH_INSTRUMENTS=1 it also counts, under valgrind and heaptrack, the instructions of
# a start with the limits folder to settled, that start's peak heap, and the instructions per
# second of the idle client (empty folder, over IDLE_SECONDS, default 30, once settled).
#   bash bench/program-folder.sh BUILD_DIR     (bench/run-all.sh runs it)
# The figures go to BENCH_FIGURES when set (bench/run-all.sh gathers them); run alone, the
# script prints them against their goals itself (bench/goals.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] && [ -d "$1" ] || { echo "usage: bash bench/program-folder.sh BUILD_DIR" >&2; exit 2; }
if [ -z "${BAZVIN_TEST_DESKTOP:-}" ]; then
  exec env -u DBUS_SESSION_BUS_ADDRESS tests/support/desktop/bazvin-test-desktop --no-tray -- \
    bash bench/program-folder.sh "$@"
fi
build=$(cd "$1" && pwd)
rounds=${ROUNDS:-5}
strace_rounds=${STRACE_ROUNDS:-3}
idle_seconds=${IDLE_SECONDS:-30}
if ! command -v strace >/dev/null; then
  as_root=()
  [ "$(id -u)" = 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get install -y strace >/dev/null ||
    { echo "strace is needed: apt-get install strace" >&2; exit 1; }
fi
if [ "${BENCH_INSTRUMENTS:-0}" = 1 ]; then
  for tool in valgrind callgrind_control heaptrack heaptrack_print; do
    command -v "$tool" >/dev/null || { echo "BENCH_INSTRUMENTS needs $tool" >&2; exit 1; }
  done
fi
scratch=$(mktemp -d)
standalone=0
if [ -z "${BENCH_FIGURES:-}" ]; then
  BENCH_FIGURES=$scratch/figures standalone=1
fi
cleanup() {
  [ -n "${session_pid:-}" ] && kill "$session_pid" 2>/dev/null || true
  [ -n "${market_pid:-}" ] && kill "$market_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER

"$build"/tests/support/bazvin-test-market --user bench:benchpw1 >"$scratch/ports" &
market_pid=$!
for _ in $(seq 1 100); do grep -q "web port" "$scratch/ports" && break; sleep 0.1; done
web_port=$(sed -n 's/^web port \([0-9]*\)$/\1/p' "$scratch/ports")
export BAZVIN_WEB_HOST=127.0.0.1 BAZVIN_WEB_PORT=$web_port

# One start inside a session bus of its own: the component programs registered, the client
# started (behind a wrapper such as strace when one is given), the milliseconds to its window
# and to its settled start, its resident memory then and its peak written out; then the
# client is stopped with the signal given. The start has settled once the client's CPU time
# has grown by at most QUIET ticks within QUIET_MS (0 and 1000: it stood still for a second;
# a wrapper that slows the client down needs a looser rule).
#   session.sh OUT BUILD FIND QUIET QUIET_MS AT_SETTLE SIGNAL [WRAPPER...]
# FIND: "direct" when the started process is the client (no wrapper, valgrind), "child" when
# the client is its child (strace, heaptrack). AT_SETTLE: "-", "dump" (callgrind's counts so
# far) or "idle:SECONDS" (callgrind's counts over that many seconds from the settled start).
cat >"$scratch/session.sh" <<'INNER'
set -u
out=$1 build=$2 find=$3 quiet=$4 quiet_ms=$5 at_settle=$6 signal=$7
shift 7
for component in "$build"/src/peer/download/BazvinDL "$build"/src/peer/upload/BazvinUL; do
  "$component" --regserver >/dev/null 2>&1
done
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
start=$(date +%s%N)
"$@" "$build/src/app/bazvin" >"$out.log" 2>&1 &
launched=$!
pid=$launched
if [ "$find" = child ]; then
  pid=
  for _ in $(seq 1 3000); do
    pid=$(pgrep -P "$launched" -x bazvin) && break
    kill -0 "$launched" 2>/dev/null || exit 1
    sleep 0.01
  done
  [ -n "$pid" ] || { kill "$launched"; exit 1; }
fi
until xdotool search --onlyvisible --name '^Bazvin$' >/dev/null 2>&1; do
  kill -0 "$pid" 2>/dev/null || exit 1
  [ "$(ms_since "$start")" -lt 900000 ] || { kill "$pid"; exit 1; }
  sleep 0.01
done
ms_since "$start" >"$out.window"
mark=$(date +%s%N) marked=$(ticks "$pid")
# Bounded: a client that never settles is measured after fifteen minutes.
while [ $(( ($(date +%s%N) - mark) / 1000000 )) -lt "$quiet_ms" ] && [ "$(ms_since "$start")" -lt 900000 ]; do
  sleep 0.02
  now=$(ticks "$pid")
  if [ $((now - marked)) -gt "$quiet" ]; then mark=$(date +%s%N) marked=$now; fi
done
echo $(( (mark - start) / 1000000 )) >"$out.settled"
awk '/^VmRSS/ {print $2}' "/proc/$pid/status" >"$out.rss"
awk '/^VmHWM/ {print $2}' "/proc/$pid/status" >"$out.peak"
case $at_settle in
  dump) callgrind_control -d "$pid" >/dev/null ;;
  idle:*)
    callgrind_control -z "$pid" >/dev/null
    sleep "${at_settle#idle:}"
    callgrind_control -d "$pid" >/dev/null
    ;;
esac
kill "-$signal" "$pid"
wait "$launched"
exit 0
INNER

# The bench account in fresh settings beside an empty program folder; the client's listening
# port is one that was free when the folder was made.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])'
}
template() {
  local root=$scratch/templates/$1
  mkdir -p "$root"/{data,config,cache,state,runtime,home}
  chmod 700 "$root/runtime"
  XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data BAZVIN_HOME=$root/home \
    "$build"/tests/e2e/bazvin-e2e-account --user bench --password benchpw1 \
    --email bench@example.org --listen-port "$(free_port)"
}
template empty
template limits
python3 bench/make_program_folder.py limits "$scratch/templates/limits/home"
template oversized
python3 bench/make_program_folder.py oversized "$scratch/templates/oversized/home" \
  "$scratch/templates/oversized/config/Bazvin/Bazvin.ini"
template saved-ads
python3 bench/make_program_folder.py saved-ads "$scratch/templates/saved-ads/home"

# run NAME TAG [session.sh arguments from FIND on]: one start with a fresh copy of the
# folder NAME; its figures are left as $scratch/results/NAME.TAG.* and the copy, after
# CHECK (a function run on it when set), is removed.
mkdir -p "$scratch/results"
run() {
  local name=$1 tag=$2 root=$scratch/run
  shift 2
  rm -rf "$root"
  cp -a "$scratch/templates/$name" "$root"
  (
    export XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache
    export XDG_STATE_HOME=$root/state XDG_RUNTIME_DIR=$root/runtime BAZVIN_HOME=$root/home
    exec dbus-run-session -- bash "$scratch/session.sh" "$scratch/results/$name.$tag" "$build" "$@"
  ) >/dev/null 2>&1 &
  session_pid=$!
  wait "$session_pid" || {
    echo "$name: no settled start" >&2
    cat "$scratch/results/$name.$tag.log" >&2 || true
  }
  session_pid=
  [ -z "${check:-}" ] || "$check" "$root" "$scratch/results/$name.$tag"
  rm -rf "$root"
}

# After a start with the oversized folder: each 100 MB file kept aside whole, the account
# still in the settings.
oversized_check() {
  local root=$1 out=$2 kept=
  for file in listings.dat sa.dat srchhist.dat custcat.dat; do
    if [ -f "$root/home/$file.bad" ] && [ "$(stat -c %s "$root/home/$file.bad")" -ge 100000000 ]; then
      kept="$kept $file"
    fi
  done
  echo "${kept:- none}" >"$out.kept"
  grep -c '=bench$' "$root/config/Bazvin/Bazvin.ini" >"$out.account" || true
}

folders=(empty limits oversized)
for round in $(seq 1 "$rounds"); do
  for name in "${folders[@]}"; do
    check=
    [ "$name" = oversized ] && check=oversized_check
    run "$name" "$round" direct 0 1000 - TERM
  done
done
check=

# The system calls of the start up to its settled moment: the client is killed there, so
# that its exit is not counted.
for round in $(seq 1 "$strace_rounds"); do
  for name in empty saved-ads; do
    run "$name" "strace$round" child 0 1000 - KILL strace -f -c -o "$scratch/results/$name.strace$round.calls"
  done
done

# The figures: medians and ranges over the rounds.
figure() { echo "$1 $2" >>"$BENCH_FIGURES"; }
values() { cat "$scratch"/results/"$1".[0-9]*."$2" 2>/dev/null; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g | awk 'NR == 1 { low = $1 } { high = $1 } END { if (NR) print low "-" high }'; }
kb_to_mb() { awk '{ printf "%d\n", $1 / 1024 }'; }
stat_of() { # NAME FIELD [mb]: "median (range)"
  local convert=cat
  [ "${3:-}" = mb ] && convert=kb_to_mb
  echo "$(values "$1" "$2" | $convert | median) ($(values "$1" "$2" | $convert | range))"
}
if [ "$rounds" -gt 0 ]; then
  echo "start with each program folder: median (range) of $rounds rounds, each from a fresh copy"
  printf '%-11s %-20s %-20s %-14s %s\n' folder "window shown ms" "settled ms" "resident MB" "peak MB"
  for name in "${folders[@]}"; do
    printf '%-11s %-20s %-20s %-14s %s\n' "$name" "$(stat_of "$name" window)" "$(stat_of "$name" settled)" \
      "$(stat_of "$name" rss mb)" "$(stat_of "$name" peak mb)"
    figure "folder_${name}_window_ms" "$(values "$name" window | median)"
    figure "folder_${name}_settled_ms" "$(values "$name" settled | median)"
    figure "folder_${name}_settled_range" "$(values "$name" settled | range)"
    figure "folder_${name}_rss_mb" "$(values "$name" rss | kb_to_mb | median)"
    figure "folder_${name}_rss_range" "$(values "$name" rss | kb_to_mb | range)"
    figure "folder_${name}_peak_mb" "$(values "$name" peak | kb_to_mb | median)"
  done
  for name in limits oversized; do
    # The ratio of the medians, and the ratios of each round's starts.
    ratio=$(awk -v a="$(values "$name" settled | median)" -v b="$(values empty settled | median)" \
      'BEGIN { printf "%.2f", b ? a / b : 0 }')
    each=$(for round in $(seq 1 "$rounds"); do
      awk -v a="$(cat "$scratch/results/$name.$round.settled" 2>/dev/null)" \
        -v b="$(cat "$scratch/results/empty.$round.settled" 2>/dev/null)" 'BEGIN { printf "%.1f\n", b ? a / b : 0 }'
    done | paste -sd' ')
    printf '%-11s settled in %sx the empty folder'"'"'s time (each round: %s)\n' "$name" "$ratio" "$each"
    figure "folder_${name}_ratio" "$ratio"
    figure "folder_${name}_ratios" "$each"
  done
  whole=$(grep -lx ' listings.dat sa.dat srchhist.dat custcat.dat' "$scratch"/results/oversized.*.kept 2>/dev/null |
    wc -l)
  account=$(awk '$1 > 0' "$scratch"/results/oversized.*.account 2>/dev/null | wc -l)
  echo "oversized: each 100 MB file kept aside whole in $whole of $rounds rounds, the account kept in $account"
  figure folder_oversized_kept_rounds "$whole of $rounds"
  figure folder_oversized_account_rounds "$account of $rounds"
fi

if [ "$strace_rounds" -gt 0 ]; then
  # strace -c's table ends with a "total" line; its fourth field is the number of calls.
  calls() { awk '$NF == "total" { print $4 }' "$1" 2>/dev/null; }
  empty_calls=$(for f in "$scratch"/results/empty.strace*.calls; do calls "$f"; done | median)
  saved_calls=$(for f in "$scratch"/results/saved-ads.strace*.calls; do calls "$f"; done | median)
  per_ad=$(awk -v s="$saved_calls" -v e="$empty_calls" 'BEGIN { printf "%.2f", (s - e) / 10000 }')
  top=$(sort -k4 -gr <(grep -v -e total -e '^%' -e '^-' "$scratch/results/saved-ads.strace1.calls") |
    awk 'NR <= 3 { printf "%s%s %d", (NR > 1 ? ", " : ""), $NF, $4 }')
  echo "system calls of a start to settled (strace -f -c, median of $strace_rounds rounds):" \
    "empty folder $empty_calls, 10,000 saved ads $saved_calls ($top): $per_ad added per saved ad"
  figure strace_empty_calls "$empty_calls"
  figure strace_saved_ads_calls "$saved_calls"
  figure strace_saved_ads_top "$top"
  figure strace_per_saved_ad "$per_ad"
fi

if [ "${BENCH_INSTRUMENTS:-0}" = 1 ]; then
  # Instructions to settled and idle instructions per second under callgrind; the limits
  # folder's peak heap under heaptrack. These wrappers slow the client down many times: the
  # start counts as settled once it uses under a quarter of a core over two seconds.
  callgrind=(valgrind --tool=callgrind --callgrind-out-file="$scratch/results/%p.callgrind")
  run limits callgrind direct 50 2000 dump KILL "${callgrind[@]}"
  # A dump's "summary:" (or "totals:") line holds its instructions.
  instructions() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }
  dump=$(ls "$scratch"/results/*.callgrind.1 2>/dev/null | head -1)
  limits_ir=$(awk -v i="$(instructions "$dump" 2>/dev/null || echo 0)" 'BEGIN { printf "%.0f million", i / 1e6 }')
  rm -f "$scratch"/results/*.callgrind*
  run empty idle direct 50 2000 "idle:$idle_seconds" KILL "${callgrind[@]}"
  dump=$(ls "$scratch"/results/*.callgrind.1 2>/dev/null | head -1)
  idle_ir=$(awk -v i="$(instructions "$dump" 2>/dev/null || echo 0)" -v s="$idle_seconds" \
    'BEGIN { printf "%.2f million", i / s / 1e6 }')
  run limits heaptrack child 50 2000 - KILL heaptrack -o "$scratch/results/limits.heaptrack"
  peak_heap=$(heaptrack_print "$(ls "$scratch"/results/limits.heaptrack*.zst "$scratch"/results/limits.heaptrack*.gz 2>/dev/null | head -1)" 2>/dev/null |
    sed -n 's/^peak heap memory consumption: *//p')
  echo "limits folder, start to settled: $limits_ir instructions (callgrind), peak heap ${peak_heap:-?} (heaptrack)"
  echo "idle client (empty folder, online): $idle_ir instructions per second over $idle_seconds s (callgrind)"
  figure instruments_limits_instructions "$limits_ir"
  figure instruments_limits_peak_heap "${peak_heap:-?}"
  figure instruments_idle_instructions_per_s "$idle_ir"
fi

[ "$standalone" = 0 ] || bash bench/goals.sh "$BENCH_FIGURES"
