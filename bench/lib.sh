# shellcheck shell=bash
# shellcheck disable=SC2034  # the variables are for the run.sh that sources this
# Sourced by each bench/*/run.sh: the build folder, a temporary work folder removed on exit, and
# bench_run, which runs one program under a time limit and ends it with the script.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZORVIK_BUILD_DIR:-$root/build}"
bench_quick=0
if [ -n "${ZORVIK_BENCH_QUICK:-}" ] && [ "${ZORVIK_BENCH_QUICK}" != 0 ]; then bench_quick=1; fi
work="$(mktemp -d "${TMPDIR:-/tmp}/zorvik-bench.XXXXXX")"
bench_child=""
bench_cleanup() {
  if [ -n "$bench_child" ]; then kill -TERM "$bench_child" 2>/dev/null || true; wait "$bench_child" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap bench_cleanup EXIT
trap 'exit 130' INT TERM

# bench_run SECONDS PROGRAM ARGS...: the program's test hosts and other children end with it.
bench_run() {
  local limit="$1"
  shift
  timeout "$limit" "$@" &
  bench_child=$!
  local status=0
  wait "$bench_child" || status=$?
  bench_child=""
  return "$status"
}
