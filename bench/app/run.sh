#!/usr/bin/env bash
# App start and idle memory under Xvfb against a minimal GTK 3 + WebKitGTK window that loads one
# small page and posts one message back (the floor), and the size of the page's initial chunk.
# Prints ROW lines (figure, ours, floor, unit, target) on stdout; everything else on stderr.
#
# ZORVIK_BUILD_DIR   the project's build folder (default <repo>/build); the app must be built.
# ZORVIK_BENCH_QUICK=1  fewer runs and a shorter idle wait.
#
# Each run starts the program from a probe that notes, without polling, when the X server maps its
# window, when the page first paints and first draws content (its first animation frame and its
# first contentful paint, posted back by a script that a small library preloaded into the program
# adds to the web view) and when the page's first command reaches the back end (the library marks
# the first POST the app's command-scheme handler receives; the minimal window marks its one
# message itself), then sums PSS over the program and its web view processes after an idle wait. Ours and the floor alternate; one untimed start of each comes first (the app's first start
# creates its data folder). Everything runs on a private Xvfb display and D-Bus session with an
# unlocked throw-away keyring, in temporary HOME and XDG folders, and ends with the script.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${ZORVIK_BUILD_DIR:-$root/build}"
build="$(cd "$build" && pwd)"
log() { printf '%s\n' "$*" >&2; }
row() { printf 'ROW\t%s\t%s\t%s\t%s\t%s\n' "$@"; }

if [ "${1:-}" = "--measure" ]; then
  # Inside the private display and session that the script starts below.
  shift
  tools="$1" app="$2" out="$3" runs="$4" settle="$5"
  probe="$tools/zorvik-bench-start-probe"
  mark="$tools/zorvik-bench-ipc-mark.so"
  minimal="$tools/zorvik-bench-minimal-window"

  # start NAME PROGRAM: one start, appending "map_ms page_ms pss_kib paint_ms content_ms" to
  # $out/NAME, the last two counted from the window's mapping (or nothing when the run failed; a
  # failure is reported and the run left out).
  start() {
    local name="$1" program="$2" result
    if ! result="$("$probe" --limit 90 --settle "$settle" --close-limit 15 --preload "$mark" \
      -- "$program")"; then
      log "bench/app: a start of $name failed"
      return 0
    fi
    awk '{ v[$1] = $2 }
      END { print v["map_ms"], v["page_ms"], v["pss_kib"], v["paint_ms"] - v["map_ms"],
                  v["content_ms"] - v["map_ms"] }' \
      <<<"$result" >>"$out/$name"
  }

  log "bench/app: warm-up starts"
  start warmup "$app"
  start warmup "$minimal"
  : >"$out/ours"
  : >"$out/floor"
  for ((i = 1; i <= runs; i++)); do
    log "bench/app: run $i of $runs"
    if ((i % 2)); then
      start ours "$app"
      start floor "$minimal"
    else
      start floor "$minimal"
      start ours "$app"
    fi
  done
  exit 0
fi

app="$build/src/zorvik"
if [ ! -x "$app" ]; then
  log "bench/app: $app is not built (build the project first)"
  exit 1
fi
for program in Xvfb dbus-run-session gnome-keyring-daemon gzip; do
  if ! command -v "$program" >/dev/null; then
    log "bench/app: $program is missing (scripts/install-deps.sh installs it)"
    exit 1
  fi
done

# The page's initial chunk: what index.html loads before the first screen (its module scripts,
# module preloads and style sheets, and the modules those import statically), in the folder the
# app embeds. Dynamic import("…") targets are loaded on demand and not counted.
dist="$build/src/webassets/ui-dist"
[ -f "$dist/index.html" ] || dist="$build/ui"
if [ ! -f "$dist/index.html" ]; then
  log "bench/app: no built page in $build/src/webassets/ui-dist or $build/ui"
  exit 1
fi
if [ -f "$root/ui/scripts/bundle-size.mjs" ]; then
  log "bench/app: ui/scripts/bundle-size.mjs says:"
  ZORVIK_UI_OUT_DIR="$dist" node "$root/ui/scripts/bundle-size.mjs" >&2 || true
fi
# static_imports FILE: the modules a built chunk imports statically, as paths below $dist.
static_imports() {
  local folder="${1#"$dist"/}"
  folder="${folder%/*}"
  grep -oP '(?<![.\w$])(?:import|export)\s*(?:[\w$*{}\s,]+from\s*)?["'"'"']\./[^"'"'"']+\.js["'"'"']' "$1" |
    grep -oP '\./[^"'"'"']+\.js' | sed -E "s|^\./|$folder/|" || true
}
queue=()
while read -r asset; do
  queue+=("$asset")
done < <(grep -oE '<(script|link)[^>]*>' "$dist/index.html" |
  grep -E 'type="module"|rel="(modulepreload|stylesheet)"' |
  grep -oE '(src|href)="/[^"]+\.(js|css)"' | sed -E 's/^(src|href)="\/(.*)"$/\2/')
declare -A seen=()
raw=0 gz=0
while ((${#queue[@]})); do
  asset="${queue[0]}"
  queue=("${queue[@]:1}")
  [ -z "${seen[$asset]:-}" ] || continue
  seen[$asset]=1
  file="$dist/$asset"
  if [ ! -f "$file" ] || [[ "$asset" == *..* ]]; then
    log "bench/app: the page names $asset, which is not in $dist"
    exit 1
  fi
  file_raw=$(wc -c <"$file")
  file_gz=$(gzip -6 -c "$file" | wc -c)
  raw=$((raw + file_raw)) gz=$((gz + file_gz))
  log "bench/app: initial chunk file $asset: $file_raw bytes, $file_gz gzip"
  if [[ "$asset" == *.js ]]; then
    while read -r imported; do
      [ -n "$imported" ] && queue+=("$imported")
    done < <(static_imports "$file")
  fi
done
kb() { awk -v b="$1" 'BEGIN { printf "%.1f\n", b / 1000 }'; }
row "page initial chunk (JS + CSS), raw" "$(kb "$raw")" "-" KB "-"
row "page initial chunk (JS + CSS), gzip" "$(kb "$gz")" "-" KB "<= 150 KB"

if [ "${ZORVIK_BENCH_QUICK:-0}" = 1 ]; then
  runs=3 settle=2
else
  runs=7 settle=4
fi

# The probe, the floor and the mark library: from the project's build when it has the
# benchmarks, else built from this folder alone.
tools="$build/bench/app"
if [ ! -x "$tools/zorvik-bench-start-probe" ] || [ ! -x "$tools/zorvik-bench-minimal-window" ] ||
  [ ! -f "$tools/zorvik-bench-ipc-mark.so" ]; then
  tools="$build/bench-app"
  cmake -S "$here" -B "$tools" -G Ninja >/dev/null
  cmake --build "$tools" >&2
fi

tmp="$(mktemp -d "${TMPDIR:-/tmp}/zorvik-bench-app.XXXXXX")"
xvfb_pid=""
# Every process this run starts carries this variable (D-Bus-activated services too, since the
# session's bus inherits it), so the clean-up ends exactly those, by id.
export ZORVIK_BENCH_APP_RUN="$tmp"
cleanup() {
  local entry pid
  for entry in /proc/[0-9]*; do
    pid="${entry#/proc/}"
    if [ "$pid" != "$$" ] && [ "$pid" != "$BASHPID" ] && [ "$pid" != "$xvfb_pid" ] &&
      { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "ZORVIK_BENCH_APP_RUN=$tmp"; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
  if [ -n "$xvfb_pid" ]; then
    # Terminated, not killed, so that it removes its socket and lock file.
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$tmp/home" "$tmp/data" "$tmp/cache" "$tmp/config" "$tmp/runtime" "$tmp/out"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# Xvfb picks a free display number and writes it to the pipe.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
display=""
if ! read -r -t 30 display <"$tmp/display" || [ -z "$display" ]; then
  log "bench/app: Xvfb did not start: $(cat "$tmp/xvfb.log")"
  exit 1
fi
export DISPLAY=":$display"

# The whole measurement is bounded; the clean-up above ends whatever is left.
timeout --kill-after=10 $((runs * 2 * (90 + 15 + settle) + 200)) \
  dbus-run-session -- bash "$root/scripts/with-keyring.sh" \
  bash "$here/run.sh" --measure "$tools" "$app" "$tmp/out" "$runs" "$settle" \
  2> >(grep -vE '^(dbus-daemon\[|SpiRegistry daemon|\*\* Message: .*keyring|discover_other_daemon)' >&2) ||
  log "bench/app: the measurement did not finish; the rows hold the runs that did"

# stats FILE COLUMN: "median min" of one column (ms, or KiB turned into MiB).
stats() {
  sort -n -k"$2","$2" "$1" | awk -v c="$2" '
    { v[NR] = $c }
    END {
      if (NR == 0) { print "- -"; exit }
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      s = (c == 3) ? 1024 : 1
      printf "%.1f %.1f\n", m / s, v[1] / s
    }'
}
if [ ! -s "$tmp/out/ours" ] || [ ! -s "$tmp/out/floor" ]; then
  log "bench/app: no start of the app or of the floor succeeded"
  exit 1
fi
log "bench/app: ours (map_ms page_ms pss_kib paint_ms content_ms): $(tr '\n' ';' <"$tmp/out/ours")"
log "bench/app: floor (map_ms page_ms pss_kib paint_ms content_ms): $(tr '\n' ';' <"$tmp/out/floor")"
read -r map_median map_min <<<"$(stats "$tmp/out/ours" 1)"
read -r floor_map_median floor_map_min <<<"$(stats "$tmp/out/floor" 1)"
read -r page_median page_min <<<"$(stats "$tmp/out/ours" 2)"
read -r floor_page_median floor_page_min <<<"$(stats "$tmp/out/floor" 2)"
read -r paint_median _ <<<"$(stats "$tmp/out/ours" 4)"
read -r floor_paint_median _ <<<"$(stats "$tmp/out/floor" 4)"
read -r content_median content_min <<<"$(stats "$tmp/out/ours" 5)"
read -r floor_content_median floor_content_min <<<"$(stats "$tmp/out/floor" 5)"
read -r pss_median _ <<<"$(stats "$tmp/out/ours" 3)"
read -r floor_pss_median _ <<<"$(stats "$tmp/out/floor" 3)"

row "app start: window mapped, median" "$map_median" "$floor_map_median" ms "-"
row "app start: window mapped, min" "$map_min" "$floor_map_min" ms "-"
row "app start: first paint after the window is mapped, median" "$paint_median" \
  "$floor_paint_median" ms "-"
row "app start: first content after the window is mapped, median" "$content_median" \
  "$floor_content_median" ms "<= 1.3x"
row "app start: first content after the window is mapped, min" "$content_min" \
  "$floor_content_min" ms "<= 1.3x"
row "app start: page's first command, median" "$page_median" "$floor_page_median" ms "<= 1.3x"
row "app start: page's first command, min" "$page_min" "$floor_page_min" ms "<= 1.3x"
row "app idle memory: PSS of the app and its web processes, median" "$pss_median" \
  "$floor_pss_median" MiB "-"

