#!/usr/bin/env bash
# The seller soak benchmark (a benchmark, not a test): the real client, online against the
# local marketplace, serves one listing to scripted buyers that speak the peer protocol for a
# while (bench/seller_soak_buyers.py: whole fetches checked byte for byte, with a silent buyer
# that is always connected and is the very first connection, buyers that send half a message
# and buyers that close in the middle of a file). It runs twice: plain, and with an
# accessibility client reading the windows (bench/seller_soak_reader.py). Every 30 s it prints
# the resident memory and open descriptors of `bazvin` and `BazvinUL` and the fetches so far;
# at the end, each run's figures against the goal: memory flat within 2 MB after the first
# minute, descriptors flat, every greeted fetch byte-exact.
#   bash bench/seller-soak.sh [seconds of each run, default 600]
# Environment: BAZVIN_BENCH_BUILD_DIR (default build-bench), JOBS (compile jobs),
# SOAK_MODES (default "plain a11y"), SOAK_SUMMARY (a file that gets the summary lines).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
modes=${SOAK_MODES:-plain a11y}
build=${BAZVIN_BENCH_BUILD_DIR:-build-bench}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBAZVIN_BUILD_BENCH=ON \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(bash scripts/build-jobs.sh)}" --target bazvin BazvinDL \
  BazvinUL bazvin-test-market bazvin-e2e-account >/dev/null
build=$(cd "$build" && pwd)
here=$(pwd)
title="Soak lamp"

runs=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runs"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])'
}

# The seller's program folder: one active listing with its ad folder (a page, a picture and an
# attachment of random bytes).
seller_folder() {
  local home=$1 ad=$1/user/my_ads/$title
  mkdir -p "$ad"
  printf '<html><body><h1>%s</h1><img src="photo.jpg"><a href="manual.txt">manual</a></body></html>\n' \
    "$title" >"$ad/index.html"
  head -c 150000 /dev/urandom >"$ad/photo.jpg"
  head -c 400000 /dev/urandom >"$ad/manual.txt"
  printf '"Home","","","Toronto","Canada",#2026-12-01#,"A lamp that is fetched again and again",#FALSE#,20,"Private","ON","%s",#TRUE#,"each"\r\n' \
    "$title" >"$home/listings.dat"
}

# Inside the run's own session bus: the component programs registered, the client started,
# once it listens the accessibility reader (a11y runs) and the buyers, and every 30 s one line
# of figures. The client ends with SIGTERM (it goes offline) when the buyers are done.
cat >"$runs/session.sh" <<'INNER'
set -u
scratch=$1 mode=$2 seconds=$3 port=$4 build=$5 here=$6 title=$7
"$build/src/peer/download/BazvinDL" --regserver >/dev/null 2>&1
"$build/src/peer/upload/BazvinUL" --regserver >/dev/null 2>&1
if [ "$mode" = a11y ]; then
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
fi
"$build/src/app/bazvin" >"$scratch/client.log" 2>&1 &
client=$!
listening() { ss -Hltn "sport = :$port" | grep -q LISTEN; }
for _ in $(seq 1 900); do listening && break; kill -0 $client 2>/dev/null || break; sleep 0.1; done
if ! listening; then echo "the client never listened on port $port" >&2; kill $client; exit 1; fi
sleep 5 # going online ends with the announcement of the ad
reader=
if [ "$mode" = a11y ]; then
  /usr/bin/python3 "$here/bench/seller_soak_reader.py" 2>>"$scratch/reader.log" &
  reader=$!
fi
/usr/bin/python3 "$here/bench/seller_soak_buyers.py" --port "$port" --listing "$title" \
  --folder "$BAZVIN_HOME/user/my_ads/$title" --seconds "$seconds" --report "$scratch/report" &
buyers=$!

ul_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:net.bazvin.BazvinUL 2>/dev/null |
    awk '/uint32/ { print $2 }'
}
figures() { # pid: resident kB and open descriptors
  if [ -n "$1" ] && [ -e "/proc/$1/status" ]; then
    echo "$(awk '/^VmRSS/ { print $2 }' "/proc/$1/status") $(ls "/proc/$1/fd" 2>/dev/null | wc -l)"
  else
    echo "- -"
  fi
}
start=$(date +%s)
next=0
while kill -0 $buyers 2>/dev/null; do
  elapsed=$(($(date +%s) - start))
  if [ "$elapsed" -ge "$next" ]; then
    ul=$(ul_pid)
    read -r c_kb c_fd < <(figures $client)
    read -r u_kb u_fd < <(figures "$ul")
    fetches=$(tail -n 1 "$scratch/report" 2>/dev/null | python3 -c \
      'import json, sys; d = json.loads(sys.stdin.read() or "{}"); print(d.get("fetches", 0), d.get("fetches_exact", 0))' \
      2>/dev/null || echo "0 0")
    echo "$elapsed $c_kb $c_fd ${ul:--} $u_kb $u_fd $fetches" >>"$scratch/samples"
    printf '  %4d s  bazvin %7s kB %3s fds   BazvinUL (pid %s) %7s kB %3s fds   fetches %s\n' \
      "$elapsed" "$c_kb" "$c_fd" "${ul:--}" "$u_kb" "$u_fd" "$fetches"
    next=$((next + 30))
  fi
  sleep 1
done
wait $buyers
[ -n "$reader" ] && kill "$reader" 2>/dev/null
kill -TERM $client 2>/dev/null
for _ in $(seq 1 200); do kill -0 $client 2>/dev/null || break; sleep 0.1; done
kill -KILL $client 2>/dev/null
wait
INNER

summary=()
for mode in $modes; do
  scratch=$runs/$mode
  mkdir -p "$scratch"/{data,config,cache,state,runtime,home}
  chmod 700 "$scratch/runtime"
  export XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
  export XDG_STATE_HOME=$scratch/state XDG_RUNTIME_DIR=$scratch/runtime BAZVIN_HOME=$scratch/home
  unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY
  seller_folder "$BAZVIN_HOME"

  Xvfb -displayfd 7 -screen 0 1280x1024x24 -nolisten tcp 7>"$scratch/display" >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 1 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  "$build/tests/support/bazvin-test-market" --user soak:soakpass1 >"$scratch/ports" 2>"$scratch/market.log" &
  market=$!
  pids+=("$market")
  for _ in $(seq 1 100); do grep -q "web port" "$scratch/ports" && break; sleep 0.1; done
  web_port=$(sed -n 's/^web port \([0-9]*\)$/\1/p' "$scratch/ports")
  port=$(free_port)
  "$build/tests/e2e/bazvin-e2e-account" --user soak --password soakpass1 --email soak@example.org \
    --listen-port "$port"

  echo "== seller soak, $mode: ${seconds} s of buyers on port $port"
  DISPLAY=:$(cat "$scratch/display") QT_QPA_PLATFORM=xcb BAZVIN_WEB_HOST=127.0.0.1 \
    BAZVIN_WEB_PORT=$web_port dbus-run-session -- \
    bash "$runs/session.sh" "$scratch" "$mode" "$seconds" "$port" "$build" "$here" "$title" \
    2>"$scratch/session.log" || { cat "$scratch/session.log" "$scratch/client.log" >&2; exit 1; }
  kill "$market" "$xvfb" 2>/dev/null || true
  wait "$market" "$xvfb" 2>/dev/null || true

  # After the first minute: the spread of each figure, and the most descriptors of each
  # program in the first and in the second half of that time (the connections open at a
  # sample come and go; a leak shows as a higher count later on).
  read -r c_min c_max c_fd_min c_fd_max c_fd_late u_min u_max u_fd_min u_fd_max u_fd_late < <(awk '
    $1 >= 60 { n++; t[n] = $1; c[n] = $2; cf[n] = $3; u[n] = $5; uf[n] = $6 }
    function spread(v, lo, hi,   i, first, last, min, max, late) {
      min = ""; max = 0; late = 0
      for (i = 1; i <= n; i++) {
        if (v[i] == "-") continue
        if (min == "" || v[i] + 0 < min) min = v[i] + 0
        if (i <= n / 2 && v[i] + 0 > max) max = v[i] + 0
        if (i > n / 2 && v[i] + 0 > late) late = v[i] + 0
      }
      return (min + 0) " " (max > late ? max : late) " " max " " late
    }
    END {
      split(spread(c), a); split(spread(cf), b); split(spread(u), d); split(spread(uf), e)
      print a[1], a[2], b[1], b[3], b[4], d[1], d[2], e[1], e[3], e[4]
    }' "$scratch/samples")
  counts=$(tail -n 1 "$scratch/report")
  line=$(python3 - "$mode" "$seconds" "$counts" "$c_min" "$c_max" "$c_fd_min" "$c_fd_max" "$c_fd_late" \
    "$u_min" "$u_max" "$u_fd_min" "$u_fd_max" "$u_fd_late" <<'PY'
import json, sys
mode, seconds, counts = sys.argv[1], int(sys.argv[2]), json.loads(sys.argv[3])
c_min, c_max, cf_min, cf_early, cf_late, u_min, u_max, uf_min, uf_early, uf_late = map(int, sys.argv[4:])
cf_max, uf_max = max(cf_early, cf_late), max(uf_early, uf_late)
flat = c_max - c_min <= 2048 and u_max - u_min <= 2048
fds_flat = cf_late <= cf_early and uf_late <= uf_early
exact = counts["fetches"] > 0 and counts["fetches_exact"] == counts["fetches"]
met = "met" if flat and fds_flat and exact else "not met"
print(f"{mode}, {seconds} s: bazvin {c_min / 1024:.1f}-{c_max / 1024:.1f} MB (+{(c_max - c_min) / 1024:.2f} MB), "
      f"{cf_min}-{cf_max} fds; BazvinUL {u_min / 1024:.1f}-{u_max / 1024:.1f} MB, {uf_min}-{uf_max} fds "
      f"(after the first minute); fetches {counts['fetches']} ({counts['fetches_exact']} byte-exact), "
      f"cut {counts['cut']}, half-message {counts['half']}, busy {counts['busy']}, "
      f"not greeted {counts['ungreeted']}, failed {counts['failed']}"
      + (f" ({'; '.join(counts['failures'])})" if counts.get("failures") else "") + ", "
      f"silent {counts['silent']} (closed by the seller {counts['silent_closed']}, "
      f"the longest after {counts['silent_closed_after_s_max']} s): {met}")
PY
)
  echo "$line"
  summary+=("$line")
done

echo
echo "== seller soak: memory flat within 2 MB after the first minute, descriptors flat, every greeted fetch byte-exact"
for line in "${summary[@]}"; do echo "$line"; done
if [ -n "${SOAK_SUMMARY:-}" ]; then printf '%s\n' "${summary[@]}" >"$SOAK_SUMMARY"; fi
