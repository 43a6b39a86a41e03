#!/usr/bin/env bash
# scripts/build-jobs.sh gives one compiler job per 1.5 GB of available memory, within 1 and
# the core count, and scripts/build.sh builds with no more than that.
set -euo pipefail
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

expect() { # expected, meminfo text, cores, [memory.max, memory.current]
  local expected=$1 text=$2 cores=$3
  mkdir -p "$scratch/cgroup"
  rm -f "$scratch/cgroup/"*
  printf '%b' "$text" >"$scratch/meminfo"
  if [ $# -ge 5 ]; then
    echo "$4" >"$scratch/cgroup/memory.max"
    echo "$5" >"$scratch/cgroup/memory.current"
  fi
  local got
  got=$(bash "$root/scripts/build-jobs.sh" "$scratch/meminfo" "$cores" "$scratch/cgroup")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: meminfo '$text', $cores cores${4:+, cgroup $4/$5}: got $got, want $expected"
    failures=$((failures + 1))
  fi
}

gib=$((1024 * 1024)) # in kB
expect 2 "MemTotal: $((64 * gib)) kB\nMemAvailable: $((3 * gib)) kB\n" 32
expect 1 "MemAvailable: $((1 * gib)) kB\n" 32           # less than one job's worth
expect 8 "MemAvailable: $((100 * gib)) kB\n" 8          # never more than the cores
expect 3 "MemFree: $((9 * gib / 2)) kB\n" 32            # an old kernel without MemAvailable
expect 1 "" 32                                          # nothing readable
expect 1 "MemAvailable: lots kB\n" 32
expect 1 "MemAvailable: $((100 * gib)) kB\n" abc        # a core count that is no number
expect 2 "MemAvailable: $((100 * gib)) kB\n" 32 $((4 * 1024 * gib)) $((1024 * gib)) # 3 GB left in the group
expect 8 "MemAvailable: $((100 * gib)) kB\n" 8 max 12345

# build.sh asks for that count: on a machine of a million cores, memory still caps the jobs.
mkdir -p "$scratch/bin" "$scratch/build"
touch "$scratch/build/build.ninja"
cat >"$scratch/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "$@" >"$FAKE_CMAKE_ARGS"
FAKE
printf '#!/bin/sh\necho 1000000\n' >"$scratch/bin/nproc"
chmod +x "$scratch/bin/cmake" "$scratch/bin/nproc"
FAKE_CMAKE_ARGS="$scratch/args" BAZVIN_BUILD_DIR="$scratch/build" PATH="$scratch/bin:$PATH" \
  bash "$root/scripts/build.sh"
jobs=$(sed -n 's/.*--parallel \([0-9]*\).*/\1/p' "$scratch/args")
if ! [[ $jobs =~ ^[0-9]+$ ]] || (( jobs < 1 || jobs >= 1000000 )); then
  echo "FAIL: build.sh ran 'cmake $(cat "$scratch/args")': not capped by memory"
  failures=$((failures + 1))
fi
exit $((failures > 0))
