#!/usr/bin/env bash
# Rows: the local media server over loopback (a whole file, 64 KiB ranges, small ranges) against
# pread from the page cache and the trivial server.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_run 300 "$build/bench/zorvik-bench-media-server" --work "$work"
