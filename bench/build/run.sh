#!/usr/bin/env bash
# Rows: the clean build of this tree (configure + build, ccache off, in a temporary folder): its
# wall time, its processor time, that time per 1,000 lines of C++ (non-blank lines of the .cpp
# and .hpp files under src/, tests/ and tools/) and the slowest translation unit's processor time.
# On stderr: the ten slowest translation units and the machine's load, since processor times
# grow when other work shares the cores. Every compile and link runs under time-step.sh, which
# records its user + system time; the whole build's time includes the page's build.
#   ZORVIK_BENCH_JOBS=N   parallel build jobs (default 4)
#   ZORVIK_BENCH_STEPS=F  also keep every step's processor time and output in F
#   ZORVIK_BENCH_QUICK=1  no build: reads the .ninja_log of ZORVIK_BUILD_DIR (default build/),
#                         whose step wall times stand in for processor times (an upper bound)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
jobs="${ZORVIK_BENCH_JOBS:-4}"

row() { printf 'ROW\t%s\t%s\t%s\t%s\t%s\n' "$@"; }

lines="$(cd "$root" && find src tests tools -type f \( -name '*.cpp' -o -name '*.hpp' \) -print0 |
  xargs -0 cat | grep -c '[^[:space:]]')"
echo "build: $lines non-blank lines of C++; load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# report STEPS BUILD_DIR: STEPS holds "seconds<TAB>output" per compiled or linked file; a unity
# group's object is followed by the files its generated source includes.
report() {
  local steps="$1" label="$2" dir="$3"
  echo "build: the ten slowest translation units ($label, s):" >&2
  awk -F'\t' '$2 ~ /\.o$/' "$steps" | sort -t$'\t' -k1,1 -rn | head -10 |
    while IFS=$'\t' read -r seconds output; do
      printf '  %6.1f  %s\n' "$seconds" "$output"
      local unity="$dir/${output%.o}"
      if [[ "$output" == */Unity/* && -f "$unity" ]]; then
        sed -n 's|^#include "'"$root"'/\(.*\)"$|            \1|p' "$unity"
      fi
    done >&2
  local slowest
  slowest="$(awk -F'\t' '$2 ~ /\.o$/ && $1 > max { max = $1 } END { printf "%.1f", max }' "$steps")"
  row "build: slowest translation unit ($label)" "$slowest" - s "<= 15 s"
}

if [ "${ZORVIK_BENCH_QUICK:-}" = 1 ]; then
  build="${ZORVIK_BUILD_DIR:-$root/build}"
  log="$build/.ninja_log"
  if [ ! -f "$log" ]; then
    echo "build: no $log; build first or run without ZORVIK_BENCH_QUICK" >&2
    exit 1
  fi
  steps="$(mktemp)"
  trap 'rm -f "$steps"' EXIT
  # The latest entry of each output (the log keeps one line per output and build).
  awk -F'\t' '!/^#/ { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%.3f\t%s\n", t[o], o }' \
    "$log" >"$steps"
  total="$(awk -F'\t' '$2 ~ /\.o$/ || $2 !~ /\./ { s += $1 } END { printf "%.1f", s }' "$steps")"
  row "build: C++ step time per 1,000 lines (step wall times, quick)" \
    "$(awk -v t="$total" -v l="$lines" 'BEGIN { printf "%.1f", t / l * 1000 }')" - s "<= 21 s"
  report "$steps" "step wall time, quick" "$build"
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/zorvik-bench-build.XXXXXX")"
build_pid=""
cleanup() {
  # timeout leads a process group of its own and passes a TERM on to the whole group, so the
  # compilers end with it.
  if [ -n "$build_pid" ] && kill -0 "$build_pid" 2>/dev/null; then
    kill -TERM "$build_pid" 2>/dev/null || true
    wait "$build_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export CCACHE_DISABLE=1
export ZORVIK_STEP_LOG="$work/steps.raw"
launcher="$here/time-step.sh"

# run_timed OUT CMD...: CMD bounded in time; "wall user system" into OUT.
run_timed() {
  local out="$1"
  shift
  timeout 3000 /usr/bin/time -f '%e %U %S' -o "$out" "$@" >&2 &
  build_pid=$!
  wait "$build_pid"
  build_pid=""
}

run_timed "$work/configure.time" cmake -S "$root" -B "$work/build" -G Ninja -DZORVIK_BUILD_TESTS=ON \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
  -DCMAKE_CXX_LINKER_LAUNCHER="$launcher"
run_timed "$work/build.time" cmake --build "$work/build" -j "$jobs"
echo "build: load average after the build $(cut -d' ' -f1-3 /proc/loadavg)" >&2

read -r configure_wall configure_user configure_sys <"$work/configure.time"
read -r build_wall build_user build_sys <"$work/build.time"
wall="$(awk -v a="$configure_wall" -v b="$build_wall" 'BEGIN { printf "%.1f", a + b }')"
cpu="$(awk -v a="$configure_user" -v b="$configure_sys" -v c="$build_user" -v d="$build_sys" \
  'BEGIN { printf "%.1f", a + b + c + d }')"

# time-step.sh's lines: user, system, wall, output (other lines are the failure notes of time).
steps="$work/steps.tsv"
awk -F'\t' 'NF == 4 && $1 ~ /^[0-9.]+$/ { printf "%.2f\t%s\n", $1 + $2, $4 }' \
  "$work/steps.raw" >"$steps"
if [ -n "${ZORVIK_BENCH_STEPS:-}" ]; then cp "$steps" "$ZORVIK_BENCH_STEPS"; fi
cxx="$(awk -F'\t' '{ s += $1 } END { printf "%.1f", s }' "$steps")"
echo "build: compiles and links ${cxx} s of the ${cpu} s (the rest: CMake, the page's build," \
  "archives)" >&2

row "build: clean configure + build, -j$jobs, wall" "$wall" - s -
row "build: clean configure + build, processor time" "$cpu" - s -
row "build: processor time per 1,000 lines of C++" \
  "$(awk -v t="$cpu" -v l="$lines" 'BEGIN { printf "%.1f", t / l * 1000 }')" - s "<= 21 s"
report "$steps" "processor time" "$work/build"
