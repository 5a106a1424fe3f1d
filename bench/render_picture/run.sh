#!/usr/bin/env bash
# Rows: the render's heavy picture commands through the test host, each against the plain work
# it is made of, alternating, the median of each:
#   media_stabilize "on" over a shaky 1080p clip   vs ffmpeg reading the same grey analysis frames
#   media_preview_frame of a 1080p clip            vs the same ffmpeg command line alone
#   color_lut_import of a 65-point .cube (7 MB)     vs hashing and copying the same file
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
seconds=30
runs=5
[ "$bench_quick" = 1 ] && seconds=10 && runs=3

clip="$work/shaky.mp4"
bench_run 600 ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc2=size=2100x1200:rate=30:duration=$seconds" \
  -vf "crop=1920:1080:x='90+40*sin(n*2.1)':y='60+30*sin(n*1.3)'" \
  -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p "$clip"

cube="$work/Big Look.cube"
awk 'BEGIN { n = 65; print "LUT_3D_SIZE " n;
  for (b = 0; b < n; b++) for (g = 0; g < n; g++) for (r = 0; r < n; r++)
    printf "%.6f %.6f %.6f\n", g / (n - 1), b / (n - 1), (r / (n - 1)) ^ 2 }' >"$cube"

host_home="$work/host"
project="$host_home/data/com.velquorin.zorvik/projects/bench"
mkdir -p "$project" "$work/copies"
coproc HOST {
  exec env XDG_DATA_HOME="$host_home/data" XDG_CACHE_HOME="$host_home/cache" \
    XDG_CONFIG_HOME="$host_home/config" HOME="$host_home" \
    "$build/tests/testhost/zorvik-testhost" --port 0
}
host_pid=$HOST_PID
trap 'kill -TERM "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; bench_cleanup' EXIT
read -r announced <&"${HOST[0]}"
port="${announced##*:}"

ms_now() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

invoke() {
  curl -sS --max-time 1200 -H 'Content-Type: application/json' --data "$2" \
    "http://127.0.0.1:$port/invoke/$1" >"$work/reply.json"
  jq -e '.ok == true' "$work/reply.json" >/dev/null || { cat "$work/reply.json" >&2; exit 1; }
}

timed() {
  local started
  started=$(ms_now)
  "$@" >/dev/null
  echo $(($(ms_now) - started))
}

invoke media_import "{\"projectDir\":\"$project\",\"paths\":[\"$clip\"],\"jobId\":\"bench-import\"}"
hash="$(jq -r '.value[0].media.hash' "$work/reply.json")"
stab_file="$project/media/$hash/stab.json"

stabilize_once() {
  rm -f "$stab_file"
  invoke media_stabilize "{\"projectDir\":\"$project\",\"hash\":\"$hash\",\"mode\":\"on\"}"
}
stabilize_floor() {
  timeout 1200 ffmpeg -hide_banner -loglevel error -nostdin -i "$clip" -filter_complex \
    "[0:v:0]fps=30:start_time=0,scale=256:144:flags=area,format=gray[v]" -map '[v]' -an \
    -f rawvideo - >/dev/null
}
preview_once() {
  invoke media_preview_frame "{\"path\":\"$clip\",\"t\":5,\"width\":640}"
}
preview_floor() {
  timeout 120 ffmpeg -hide_banner -nostdin -y -loglevel error -ss 5.000 -i "$clip" -frames:v 1 \
    -an -vf "scale='2*round(iw*sar/2)':ih,setsar=1,scale=640:-2" -q:v 5 -f image2pipe \
    -c:v mjpeg pipe:1 >/dev/null
}
import_once() {
  rm -rf "$host_home/data/com.velquorin.zorvik/looks"
  invoke color_lut_import "{\"path\":\"$cube\"}"
}
import_floor() {
  rm -f "$work/copies/copy.cube"
  sha256sum "$cube" >/dev/null && cp "$cube" "$work/copies/copy.cube"
}

row() {
  local figure="$1" target="$2" ours_fn="$3" floor_fn="$4" ours=() floor=() n
  for ((n = 0; n < runs; n++)); do
    ours+=("$(timed "$ours_fn")")
    floor+=("$(timed "$floor_fn")")
    echo "$figure run $n: ours ${ours[-1]} ms, floor ${floor[-1]} ms" >&2
  done
  printf 'ROW\t%s\t%s\t%s\tms\t%s\n' "$figure" "$(printf '%s\n' "${ours[@]}" | median)" \
    "$(printf '%s\n' "${floor[@]}" | median)" "$target"
}

row "media_stabilize on, 1080p30 ${seconds} s shaky" "<= 1.3x" stabilize_once stabilize_floor
row "media_preview_frame 1080p at 5 s, 640 wide" "<= 1.3x" preview_once preview_floor
row "color_lut_import 65-point cube (7 MB)" "-" import_once import_floor
