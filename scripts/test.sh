#!/usr/bin/env bash
# Builds and runs every test on a fresh Debian machine: installs what is missing, configures and
# builds with CMake + Ninja (ccache when present), runs the C++ tests through CTest inside a
# private D-Bus session with a real keyring, then the front end's tests when the front end exists.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Files hit the cache even when their headers were written a moment ago (a fresh checkout).
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
build="${ZORVIK_BUILD_DIR:-$root/build}"
cmake -S . -B "$build" -G Ninja -DZORVIK_BUILD_TESTS=ON >/dev/null
cmake --build "$build"

bash scripts/check-format.sh
bash scripts/lint.sh
bash scripts/lint-selftest.sh

jobs="$(nproc)"
# npm keeps its download cache in the real home, so a second run downloads nothing.
export npm_config_cache="${npm_config_cache:-$HOME/.npm}"
# Tests own their folders; nothing they write lands in the user's home.
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
dbus-run-session -- bash scripts/with-keyring.sh ctest --test-dir "$build" -j "$jobs" --output-on-failure

if [ -f ui/package.json ]; then
  testhost_binary="$(realpath -m "$build/tests/testhost/zorvik-testhost")"
  (
    cd ui
    # The build installed the front end's packages (src/webassets) unless they were current.
    if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
      npm ci --no-audit --no-fund
    fi
    # Type check, format check, Vitest, the page's build and the browser tests in Chromium,
    # the latter against the real back end through the test host.
    ZORVIK_TESTHOST="$testhost_binary" ZORVIK_UI_OUT_DIR="$build/ui" npm test
  )
fi
