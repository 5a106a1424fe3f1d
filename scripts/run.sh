#!/usr/bin/env bash
# Builds Zorvik on a fresh Debian machine (installing what is missing) and starts the app.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$root"
build="${ZORVIK_BUILD_DIR:-$root/build}"
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build"
if [ ! -x "$build/src/zorvik" ]; then
  echo "build/src/zorvik was not built"
  exit 1
fi
exec "$build/src/zorvik" "$@"
