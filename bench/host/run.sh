#!/usr/bin/env bash
# Rows: the quick-command round trip through the test host against a trivial keep-alive server,
# and the store's list, read and write commands against reading, parsing and writing the same
# documents in the cheapest way, and the host's resident size over a series of large requests with
# and without its release of free memory. ZORVIK_BENCH_QUICK=1 stops the listing at 500 projects.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
program="$build/bench/zorvik-bench-host"
testhost="$build/tests/testhost/zorvik-testhost"
bench_run 300 "$program" rtt --testhost "$testhost" --work "$work"
bench_run 1200 "$program" store --testhost "$testhost" --work "$work"
bench_run 600 "$program" memory --testhost "$testhost" --work "$work" \
  --no-release "$build/bench/libzorvik-bench-no-release.so"
