#!/usr/bin/env bash
# Row: media_render of a 10-range list over a 1080p source through the test host, against one
# hand-written ffmpeg command doing the same cuts and the same encode (trim and concat in one
# graph, libx264 "fast" crf 18, AAC 192k, index at the front), alternating, the median of each.
# The list switches loudness normalisation off, which the hand-written command does not do.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
seconds=40
runs=3
[ "$bench_quick" = 1 ] && seconds=20 && runs=1
ranges=10

source_clip="$work/source.mp4"
bench_run 600 ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
  -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest "$source_clip"

# The host, its data folder in the work folder; ended with the script.
host_home="$work/host"
project="$host_home/data/com.velquorin.zorvik/projects/bench"
mkdir -p "$project" "$work/out"
coproc HOST {
  exec env XDG_DATA_HOME="$host_home/data" XDG_CACHE_HOME="$host_home/cache" \
    XDG_CONFIG_HOME="$host_home/config" HOME="$host_home" \
    "$build/tests/testhost/zorvik-testhost" --port 0
}
host_pid=$HOST_PID
trap 'kill -TERM "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; bench_cleanup' EXIT
read -r announced <&"${HOST[0]}"
port="${announced##*:}"

# Ten ranges of two seconds spread over the source, each starting off a keyframe.
step=$((seconds / ranges))
list_ranges=""
graph=""
labels=""
for ((i = 0; i < ranges; i++)); do
  start="$(awk -v i="$i" -v s="$step" 'BEGIN { printf "%.3f", i * s + 0.37 }')"
  end="$(awk -v a="$start" 'BEGIN { printf "%.3f", a + 2 }')"
  list_ranges+="${list_ranges:+,}{\"source\":\"s1\",\"start\":$start,\"end\":$end}"
  graph+="[0:v]trim=start=$start:end=$end,setpts=PTS-STARTPTS[v$i];"
  graph+="[0:a]atrim=start=$start:end=$end,asetpts=PTS-STARTPTS[a$i];"
  labels+="[v$i][a$i]"
done
graph+="${labels}concat=n=$ranges:v=1:a=1[v][a]"

ms_now() { date +%s%3N; }

render_once() {
  local n="$1" body started
  body="{\"projectDir\":\"$project\",\"outPath\":\"$work/out/ours-$n.mp4\",\"jobId\":\"bench-$n\","
  body+="\"edl\":{\"version\":1,\"sources\":{\"s1\":\"$source_clip\"},\"ranges\":[$list_ranges],"
  body+="\"output\":{\"width\":1920,\"height\":1080,\"fps\":30},\"audio\":{\"loudnorm\":false}}}"
  started=$(ms_now)
  curl -sS --max-time 1200 -H 'Content-Type: application/json' --data "$body" \
    "http://127.0.0.1:$port/invoke/media_render" >"$work/reply.json"
  jq -e '.ok == true' "$work/reply.json" >/dev/null || { cat "$work/reply.json" >&2; exit 1; }
  echo $(($(ms_now) - started))
}

floor_once() {
  local n="$1" started
  started=$(ms_now)
  timeout 1200 ffmpeg -hide_banner -loglevel error -nostdin -y -i "$source_clip" \
    -filter_complex "$graph" -map '[v]' -map '[a]' -c:v libx264 -profile:v high -preset fast \
    -crf 18 -pix_fmt yuv420p -c:a aac -b:a 192k -ar 48000 -ac 2 -movflags +faststart \
    "$work/out/floor-$n.mp4"
  echo $(($(ms_now) - started))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours=()
floor=()
for ((n = 0; n < runs; n++)); do
  ours+=("$(render_once "$n")")
  floor+=("$(floor_once "$n")")
  echo "run $n: media_render ${ours[-1]} ms, ffmpeg ${floor[-1]} ms" >&2
done
ours_median="$(printf '%s\n' "${ours[@]}" | median)"
floor_median="$(printf '%s\n' "${floor[@]}" | median)"
printf 'ROW\tmedia_render 10 ranges of 2 s, 1080p30\t%s\t%s\tms\t<= 1.5x\n' \
  "$ours_median" "$floor_median"
