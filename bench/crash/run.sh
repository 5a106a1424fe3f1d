#!/usr/bin/env bash
# Rows: the scrubber of outgoing text on a hostile 12,000-character text and on a breadcrumb, each
# against one copying pass over the same text (Google Benchmark, median of repetitions).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
repetitions=5
[ "$bench_quick" = 1 ] && repetitions=3
bench_run 300 "$build/bench/zorvik-bench-scrub" --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv >"$work/out.csv" 2>/dev/null
grep '_median' "$work/out.csv" >&2
# name,iterations,real_time,cpu_time,time_unit,...
median() { awk -F, -v n="\"$1_median\"" '$1 == n { print $3 }' "$work/out.csv"; }
printf 'ROW\t%s\t%.1f\t%.1f\t%s\t%s\n' "scrub_secrets, 12,000 hostile characters" \
  "$(median scrub_hostile)" "$(median floor_hostile)" us "-"
printf 'ROW\t%s\t%.2f\t%.2f\t%s\t%s\n' "scrub_secrets, one breadcrumb" \
  "$(median scrub_breadcrumb)" "$(median floor_breadcrumb)" us "-"
