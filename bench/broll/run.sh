#!/usr/bin/env bash
# Rows: four stock searches at once, one per catalogue, against fakes of fixed delays, beside the
# slowest delay; then the same four answered from the search cache; then the peak memory of the
# ffmpeg child of a 3840x2160 photo zoom clip, beside the encoder alone.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_run 300 "$build/bench/broll/zorvik-bench-broll" "$work"
