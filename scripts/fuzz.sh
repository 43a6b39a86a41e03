#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (build-fuzz/, BAZVIN_FUZZ=ON) and runs each
# for [seconds] (default 60), BAZVIN_FUZZ_JOBS at a time (default 4, each bounded to 2 GB).
# Every target starts from its committed corpus, fuzz/corpus/<target>/, and keeps what it
# finds in build-fuzz/corpus/<target>/. A crash, hang or leak is written to
# build-fuzz/artifacts/<target>/ and fails the run; the summary says how to replay it.
# BAZVIN_FUZZ_TARGETS="a b" runs only those targets; BAZVIN_BUILD_JOBS caps the compiler jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${BAZVIN_FUZZ_JOBS:-4}
build=$(realpath -m "${BAZVIN_FUZZ_BUILD_DIR:-build-fuzz}")
bash scripts/install-deps.sh

targets=${BAZVIN_FUZZ_TARGETS:-$(ls fuzz/corpus)}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DBAZVIN_FUZZ=ON -DBAZVIN_BUILD_TESTS=OFF \
    ${BAZVIN_CMAKE_ARGS:-}
fi
# shellcheck disable=SC2046
cmake --build "$build" --parallel "${BAZVIN_BUILD_JOBS:-$(bash scripts/build-jobs.sh)}" \
  --target $(for t in $targets; do echo "fuzz_$t"; done)

run_one() {
  local target=$1 seconds=$2 build=$3 root=$4
  local work="$build/corpus/$target" artifacts="$build/artifacts/$target" log="$build/logs/$target.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  local status=0
  (cd "$artifacts" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -timeout=10 -print_final_stats=1 "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1) || status=$?
  local runs cov
  runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
  cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  if [ "$status" -eq 0 ]; then
    echo "$target: ${runs:-?} executions, coverage ${cov:-?}, no crash"
  else
    echo "$target: FAILED after ${runs:-?} executions (log: $log)"
    for artifact in "$artifacts"/*; do
      [ -e "$artifact" ] || continue
      echo "  replay: $build/fuzz/fuzz_$target $artifact"
      echo "  once fixed, keep it: cp $artifact fuzz/corpus/$target/"
    done
    return 1
  fi
}
export -f run_one

echo "fuzzing each target for ${seconds}s, $jobs at a time"
# shellcheck disable=SC2086
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$PWD"
