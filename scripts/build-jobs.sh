#!/usr/bin/env bash
# Prints how many compiler jobs a build may run at once: one for each 1.5 GB of memory that
# is available now (so a build beside other work is never killed for lack of memory), at
# least 1 and at most the number of cores. Where a memory limit of the control group is
# lower than what the machine has free, that limit counts.
# Arguments, for checks only: a meminfo file, a core count, a control-group folder.
set -euo pipefail
meminfo=${1:-/proc/meminfo}
cores=${2:-$(nproc)}
cgroup=${3:-/sys/fs/cgroup}
per_job_kb=$((1536 * 1024))

available_kb=$(awk '$1 == "MemAvailable:" { print $2; exit }' "$meminfo" 2>/dev/null || true)
if ! [[ $available_kb =~ ^[0-9]+$ ]]; then
  available_kb=$(awk '$1 == "MemFree:" { print $2; exit }' "$meminfo" 2>/dev/null || true)
fi
[[ $available_kb =~ ^[0-9]+$ ]] || available_kb=0

limit=$(cat "$cgroup/memory.max" 2>/dev/null || true)
used=$(cat "$cgroup/memory.current" 2>/dev/null || true)
if [[ $limit =~ ^[0-9]+$ && $used =~ ^[0-9]+$ ]]; then
  left_kb=$(( limit > used ? (limit - used) / 1024 : 0 ))
  if (( left_kb < available_kb )); then available_kb=$left_kb; fi
fi

if ! [[ $cores =~ ^[0-9]+$ ]] || (( cores < 1 )); then cores=1; fi
jobs=$(( available_kb / per_job_kb ))
if (( jobs > cores )); then jobs=$cores; fi
if (( jobs < 1 )); then jobs=1; fi
echo "$jobs"
