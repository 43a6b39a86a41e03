#!/usr/bin/env bash
# The client's start with a full program folder (a benchmark, not a test): an empty folder,
# a folder at the program's limits (32,767 own listings at their fields' limits with their
# ad folders, 10,000 saved ads, 10,000 saved searches, 500 custom categories) and a folder
# holding a 100 MB file of each kind (listings.dat, sa.dat, srchhist.dat, custcat.dat and a
# 100 MB value in the settings). Each start is timed on an Xvfb display in a session bus of
# its own, logged in to the local marketplace, until the main window is shown and until
# the start has settled (the client's CPU time stands still for a second: the own listings
# loaded and the grids filled); the resident memory is read then, with the peak beside it.
#   bash bench/program-folder.sh BUILD_DIR     (bench/run-all.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
bazvin=$build/src/app/bazvin
scratch=$(mktemp -d)
cleanup() {
  [ -n "${session_pid:-}" ] && kill "$session_pid" 2>/dev/null || true
  [ -n "${market_pid:-}" ] && kill "$market_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY

display=:$((300 + RANDOM % 100))
while [ -e "/tmp/.X11-unix/X${display#:}" ]; do display=:$((300 + RANDOM % 100)); done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 150); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
"$build"/tests/support/bazvin-test-market --user bench:benchpw1 >"$scratch/ports" &
market_pid=$!
for _ in $(seq 1 100); do grep -q "web port" "$scratch/ports" && break; sleep 0.1; done
web_port=$(sed -n 's/^web port \([0-9]*\)$/\1/p' "$scratch/ports")
export DISPLAY=$display QT_QPA_PLATFORM=xcb BAZVIN_WEB_HOST=127.0.0.1 BAZVIN_WEB_PORT=$web_port

# A session: the component programs registered, the client started; the milliseconds to
# its window, to its settled start, its resident memory then and its peak are written out.
cat >"$scratch/session.sh" <<'INNER'
set -u
out=$1 bazvin=$2 build=$3
for component in "$build"/src/peer/download/BazvinDL "$build"/src/peer/upload/BazvinUL; do
  "$component" --regserver >/dev/null 2>&1
done
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
start=$(date +%s%N)
"$bazvin" >"$out.log" 2>&1 &
pid=$!
until xdotool search --onlyvisible --name '^Bazvin$' >/dev/null 2>&1; do
  kill -0 "$pid" 2>/dev/null || exit 1
  [ $(( ($(date +%s%N) - start) / 1000000000 )) -lt 120 ] || { kill "$pid"; exit 1; }
  sleep 0.01
done
echo $(( ($(date +%s%N) - start) / 1000000 )) >"$out.window"
last=$(ticks "$pid") changed=$(date +%s%N)
while [ $(( ($(date +%s%N) - changed) / 1000000 )) -lt 1000 ]; do
  sleep 0.02
  now=$(ticks "$pid")
  if [ "$now" != "$last" ]; then last=$now changed=$(date +%s%N); fi
done
echo $(( (changed - start) / 1000000 )) >"$out.settled"
awk '/^VmRSS/ {print $2}' "/proc/$pid/status" >"$out.rss"
awk '/^VmHWM/ {print $2}' "/proc/$pid/status" >"$out.peak"
kill "$pid"
wait "$pid"
INNER

# run NAME: one start with the folder $scratch/NAME/home and settings $scratch/NAME/config.
run() {
  local root=$scratch/$1
  export XDG_DATA_HOME=$root/data XDG_CONFIG_HOME=$root/config XDG_CACHE_HOME=$root/cache
  export XDG_STATE_HOME=$root/state XDG_RUNTIME_DIR=$root/runtime BAZVIN_HOME=$root/home
  dbus-run-session -- bash "$scratch/session.sh" "$root/start" "$bazvin" "$build" \
    >/dev/null 2>&1 &
  session_pid=$!
  wait "$session_pid" || { echo "$1: no settled start" >&2; cat "$root/start.log" >&2 || true; }
  session_pid=
}

# prepare NAME: fresh folders and the bench account in the settings.
prepare() {
  local root=$scratch/$1
  mkdir -p "$root"/{data,config,cache,state,runtime,home}
  chmod 700 "$root/runtime"
  XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data BAZVIN_HOME=$root/home \
    "$build"/tests/e2e/bazvin-e2e-account --user bench --password benchpw1 \
    --email bench@example.org --listen-port $((20000 + RANDOM % 20000))
}

prepare empty
prepare limits
python3 bench/make_program_folder.py limits "$scratch/limits/home"
prepare oversized
python3 bench/make_program_folder.py oversized "$scratch/oversized/home" \
  "$scratch/oversized/config/Bazvin/Bazvin.ini"
for name in empty limits oversized; do run "$name"; done

kept=
for file in listings.dat sa.dat srchhist.dat custcat.dat; do
  if [ -f "$scratch/oversized/home/$file.bad" ] &&
    [ "$(stat -c %s "$scratch/oversized/home/$file.bad")" -ge 100000000 ]; then
    kept="$kept $file"
  fi
done
settings=$scratch/oversized/config/Bazvin/Bazvin.ini
settings_bytes=$(stat -c %s "$settings")
account=$(grep -c '=bench$' "$settings" || true)

figure() { cat "$scratch/$1/start.$2" 2>/dev/null || echo 0; }
echo "folder       window shown  settled  resident  peak"
for name in empty limits oversized; do
  printf '%-12s %9s ms %6s ms %6s MB %4s MB\n' "$name" "$(figure "$name" window)" \
    "$(figure "$name" settled)" $(( $(figure "$name" rss) / 1024 )) $(( $(figure "$name" peak) / 1024 ))
done
echo "kept aside whole:${kept:- none}"
echo "settings after the start: $settings_bytes bytes, the account $([ "$account" -gt 0 ] && echo kept || echo lost)"
