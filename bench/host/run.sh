#!/usr/bin/env bash
# Rows: the quick-command round trip through the test host against a trivial keep-alive server,
# and the store's list, read and write commands against reading, parsing and writing the same
# documents in the cheapest way. ZORVIK_BENCH_QUICK=1 stops the listing at 500 projects.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
program="$build/bench/zorvik-bench-host"
testhost="$build/tests/testhost/zorvik-testhost"
bench_run 300 "$program" rtt --testhost "$testhost" --work "$work"
bench_run 1200 "$program" store --testhost "$testhost" --work "$work"
