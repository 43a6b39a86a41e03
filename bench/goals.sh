#!/usr/bin/env bash
# The figures of a benchmark run against their goals, as one table: the goals are kept here
# and nowhere else, so that every run says which are met.
#   bash bench/goals.sh FIGURES
# FIGURES holds lines "name value" (bench/run-all.sh and bench/program-folder.sh write them);
# a row is printed only when its figures were taken.
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: bash bench/goals.sh FIGURES" >&2; exit 2; }
declare -A figures
while read -r name value; do figures[$name]=$value; done <"$1"
has() {
  local name
  for name; do [ -n "${figures[$name]:-}" ] || return 1; done
}
f() { echo "${figures[$1]}"; }
met() { awk "BEGIN { exit !($1) }" && echo met || echo "not met"; }
row() { printf '| %-46s | %-60s | %-32s | %-7s |\n' "$@"; }

row figure value goal met
row --- --- --- ---
if has start_client_ms start_bare_ms; then
  ratio=$(awk -v c="$(f start_client_ms)" -v b="$(f start_bare_ms)" 'BEGIN { printf "%.2f", b ? c / b : 99 }')
  row "start to main window shown" "$(f start_client_ms) ms, ${ratio}x the bare window's $(f start_bare_ms) ms" \
    "at most 1.5x the bare window" "$(met "$ratio <= 1.5")"
fi
has rss_start_mb && row "resident memory after start, online" "$(f rss_start_mb) MB" - -
if has idle_pct idle_s; then
  row "idle CPU over $(f idle_s) s online" "$(f idle_pct) % of one core" "under 0.05 %" \
    "$(met "$(f idle_pct) < 0.05")"
fi
if has rss_hits_mb hits; then
  row "resident memory after a search of $(f hits) hits" "$(f rss_hits_mb) MB ($(f hits_received))" \
    "under 80 MB" "$(met "$(f rss_hits_mb) < 80")"
fi
if has idle_after_pct idle_s; then
  row "idle CPU over $(f idle_s) s after the search" "$(f idle_after_pct) % of one core" "under 0.5 %" \
    "$(met "$(f idle_after_pct) < 0.5")"
fi
has listing_ratio && row "peer listing: ratio to the protocol floor" "$(f listing_ratio)" - -
if has sort_price_ms sort_date_ms sort_title_ms; then
  value='' all=1
  for by in price date title; do
    value="$value${value:+, }$by $(f "sort_${by}_ms") ms ($(f "sort_${by}_ratio")x)"
    awk "BEGIN { exit !($(f "sort_${by}_ms") < 100 && $(f "sort_${by}_ratio") <= 1.5) }" || all=0
  done
  row "grid sort of 10,000 rows (ratio to plain)" "$value" "each under 100 ms and 1.5x" \
    "$([ "$all" = 1 ] && echo met || echo "not met")"
fi
has monitor_per_transfer_ms && row "transfer monitor, per transfer and tick" "$(f monitor_per_transfer_ms) ms" - -
if has monitor_idle_pct; then
  row "transfer monitor idle (listener alone)" "$(f monitor_idle_pct) % of one core" "under 0.5 %" \
    "$(met "$(f monitor_idle_pct) < 0.5")"
fi

# The program folders: medians of the rounds, with the settled times' range.
folder_value() {
  echo "$(f "folder_$1_settled_ms") ms ($(f "folder_$1_settled_range")), window $(f "folder_$1_window_ms") ms," \
    "$(f "folder_$1_rss_mb") MB ($(f "folder_$1_rss_range"))"
}
has folder_empty_settled_ms && row "start, empty program folder" "$(folder_value empty)" - -
if has folder_limits_settled_ms folder_limits_ratio; then
  row "start, folder at the program's limits" "$(folder_value limits); $(f folder_limits_ratio)x the empty" \
    "within 3x the empty, under 110 MB" \
    "$(met "$(f folder_limits_ratio) <= 3 && $(f folder_limits_rss_mb) < 110")"
fi
if has folder_oversized_settled_ms folder_oversized_ratio; then
  kept=$(f folder_oversized_kept_rounds) account=$(f folder_oversized_account_rounds)
  all_kept=$(awk -v k="$kept" -v a="$account" 'BEGIN { split(k, x, " of "); split(a, y, " of ");
    print (x[1] == x[2] && y[1] == y[2]) ? 1 : 0 }')
  row "start, a 100 MB file of each kind" \
    "$(folder_value oversized); $(f folder_oversized_ratio)x the empty; kept aside $kept, account $account" \
    "within 4x the empty, under 150 MB" \
    "$(met "$(f folder_oversized_ratio) <= 4 && $(f folder_oversized_rss_mb) < 150 && $all_kept == 1")"
fi
if has strace_per_saved_ad; then
  row "system calls added per saved ad (10,000)" \
    "$(f strace_per_saved_ad) ($(f strace_saved_ads_calls) against $(f strace_empty_calls))" "under 2" \
    "$(met "$(f strace_per_saved_ad) < 2")"
fi
if has own_row own_growth; then
  row "own listings' load and fill" "$(f own_row); $(f own_growth)x per listing" \
    "linear: under 2x per listing" "$(met "$(f own_growth) < 2")"
fi
if has saved_ads_row saved_ads_growth; then
  row "saved ads' load" "$(f saved_ads_row); $(f saved_ads_growth)x per ad" "linear: under 2x per ad" \
    "$(met "$(f saved_ads_growth) < 2")"
fi
has instruments_limits_instructions &&
  row "limits folder: instructions to settled" "$(f instruments_limits_instructions) (callgrind)" - -
has instruments_limits_peak_heap &&
  row "limits folder: peak heap" "$(f instruments_limits_peak_heap) (heaptrack)" - -
has instruments_idle_instructions_per_s &&
  row "idle client: instructions per second" "$(f instruments_idle_instructions_per_s) (callgrind)" - -
exit 0
