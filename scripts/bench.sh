#!/usr/bin/env bash
# Builds the benchmarks (optimised as the app is built, own build folder) and runs every bench/*/run.sh, or only the
# folders named as arguments, then prints one table: figure, ours, floor, ratio, target. Each
# run.sh prints its rows on stdout as tab-separated lines
#   ROW <figure> <ours> <floor> <unit> <target>
# (floor "-" when the figure has none); everything else it prints goes to the log. A missed
# target is reported, not failed: this is a measurement, not a test.
#   ZORVIK_BENCH_BUILD_DIR  build folder (default build-bench)
#   ZORVIK_BENCH_QUICK=1    smaller sizes, for a quick look
#   ZORVIK_BENCH_JOBS       parallel build jobs (default 4)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZORVIK_BENCH_BUILD_DIR:-$root/build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_BUILD_TESTS=ON \
  -DZORVIK_BUILD_BENCH=ON >/dev/null || exit 1
cmake --build "$build" -j "${ZORVIK_BENCH_JOBS:-4}" --target zorvik_bench >&2 || exit 1

folders=()
if (($#)); then
  for name in "$@"; do folders+=("$root/bench/$name"); done
else
  for dir in "$root"/bench/*/; do
    [ -x "$dir/run.sh" ] && folders+=("${dir%/}")
  done
fi

log="$build/bench.log"
: >"$log"
rows="$(mktemp)"
trap 'rm -f "$rows"' EXIT
# The log is only appended to, by the run's stderr and by tee.
# shellcheck disable=SC2094
for dir in "${folders[@]}"; do
  name="$(basename "$dir")"
  echo "bench: $name" >&2
  echo "== $name" >>"$log"
  start=$SECONDS
  if ! ZORVIK_BUILD_DIR="$build" timeout 3600 "$dir/run.sh" 2>>"$log" |
    tee -a "$log" | grep '^ROW' >>"$rows"; then
    echo "bench: $name failed (see $log)" >&2
    printf 'ROW\t%s: failed, see the log\t-\t-\t-\t-\n' "$name" >>"$rows"
  fi
  echo "bench: $name took $((SECONDS - start)) s" >&2
done

# One table: the ratio is ours / floor, to two digits.
awk -F'\t' '
  BEGIN {
    print "| figure | ours | floor | ratio | target |"
    print "|---|---|---|---|---|"
  }
  {
    figure = $2; ours = $3; floor = $4; unit = $5; target = $6
    ratio = "-"
    if (floor != "-" && ours != "-" && floor + 0 > 0) ratio = sprintf("%.2fx", ours / floor)
    if (ours != "-") ours = ours " " unit
    if (floor != "-") floor = floor " " unit
    printf "| %s | %s | %s | %s | %s |\n", figure, ours, floor, ratio, target
  }' "$rows"
echo "(log: $log)" >&2
exit 0
