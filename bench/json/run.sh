#!/usr/bin/env bash
# Rows: the core JSON reader and the store's envelope writer on a 200 KB Thai project document,
# each against nlohmann's own parse / dump(2) (Google Benchmark, median of repetitions).
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
repetitions=5
[ "$bench_quick" = 1 ] && repetitions=3
bench_run 300 "$build/bench/zorvik-bench-json" --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv >"$work/out.csv" 2>/dev/null
grep '_median' "$work/out.csv" >&2
# name,iterations,real_time,cpu_time,time_unit,...
median() { awk -F, -v n="\"$1_median\"" '$1 == n { print $3 }' "$work/out.csv"; }
printf 'ROW\t%s\t%.0f\t%.0f\t%s\t%s\n' "core parse_json, 200 KB project" "$(median core_parse)" \
  "$(median nlohmann_parse)" us "-"
printf 'ROW\t%s\t%.0f\t%.0f\t%s\t%s\n' "store envelope write, 200 KB project" \
  "$(median store_envelope_dump)" "$(median nlohmann_dump)" us "-"
