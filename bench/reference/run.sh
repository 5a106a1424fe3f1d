#!/usr/bin/env bash
# Row: reference_analyze of a four-minute 720p reference (one minute in a quick run) beside its
# two ffmpeg command lines (the frame stacks and the sound) run directly.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_run 600 "$build/bench/reference/zorvik-bench-reference" "$work"
