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

ms_now() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# bench_tool_wrappers: $work/wrappers holds an ffmpeg that runs the real one and logs, per run, its
# start and end (ns), its exit status and its arguments, NUL-separated, into
# $ZORVIK_BENCH_TOOL_LOG; and the real ffprobe. Only the hosts that measure passes use it.
bench_tool_wrappers() {
  local real
  real="$(command -v ffmpeg)"
  mkdir -p "$work/wrappers" "$work/runs"
  cat >"$work/wrappers/ffmpeg" <<WRAPPER
#!/usr/bin/env bash
start=\$(date +%s%N)
"$real" "\$@"
status=\$?
end=\$(date +%s%N)
{ printf '%s\0' "\$start" "\$end" "\$status"; printf '%s\0' "\$@"; } >"\$ZORVIK_BENCH_TOOL_LOG/\$start.\$\$"
exit \$status
WRAPPER
  ln -s "$(command -v ffprobe)" "$work/wrappers/ffprobe"
  chmod +x "$work/wrappers/ffmpeg"
}

# Test hosts sharing one data folder in the work folder ($project is its project "bench"); all
# ended with the script.
bench_host_pids=()
project="$work/host/data/com.velquorin.zorvik/projects/bench"
bench_end_hosts() {
  local pid
  for pid in "${bench_host_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  bench_cleanup
}
# bench_start_host NAME [COMMAND PREFIX...]: starts a host; sets $port and $host_pid.
bench_start_host() {
  local name="$1"
  shift
  local fifo="$work/$name.port" fd announced
  mkdir -p "$project"
  [ "${#bench_host_pids[@]}" = 0 ] && trap bench_end_hosts EXIT
  mkfifo "$fifo"
  # Held open for the host's life, so its later output never meets a closed pipe.
  exec {fd}<>"$fifo"
  env XDG_DATA_HOME="$work/host/data" XDG_CACHE_HOME="$work/host/cache" \
    XDG_CONFIG_HOME="$work/host/config" HOME="$work/host" \
    "$@" "$build/tests/testhost/zorvik-testhost" --port 0 >"$fifo" &
  bench_host_pids+=($!)
  host_pid=$!
  read -r announced <&"$fd"
  port="${announced##*:}"
}
