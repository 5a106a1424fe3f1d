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
build="${ZORVIK_BUILD_DIR:-$root/build}"
cmake -S . -B "$build" -G Ninja -DZORVIK_BUILD_TESTS=ON >/dev/null
cmake --build "$build"

bash scripts/check-format.sh

jobs="$(nproc)"
# Tests own their folders; nothing they write lands in the user's home.
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
dbus-run-session -- bash scripts/with-keyring.sh ctest --test-dir "$build" -j "$jobs" --output-on-failure

if [ -f ui/package.json ]; then
  (cd ui && npm ci --no-audit --no-fund && npm test)
fi
