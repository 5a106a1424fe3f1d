#!/usr/bin/env bash
# Rows: `export_nle`'s model and both project files for a one-hour timeline of 800 cuts over 20
# probed sources, beside writing the same bytes from memory; the probe of those sources from cold.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_run 300 "$build/bench/export/zorvik-bench-export" "$work"
