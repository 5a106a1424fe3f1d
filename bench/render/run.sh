#!/usr/bin/env bash
# Rows, through the test host, alternating with their floors, the median of each:
#   media_render of a 10-range list over a 1080p source  vs one hand-written ffmpeg command doing
#     the same cuts and the same encode (trim and concat in one graph, libx264 "fast" crf 18,
#     AAC 192k, index at the front); again with host and floor held to 2 processors (taskset)
#   media_render of a full-feature list (music ducked under speech, a sound effect, captions, two
#     transitions, a look)  vs the same ffmpeg passes run alone from the render's own argument
#     lists (the cuts side by side as the render runs them, every later pass after the other)
# The log also gets each pass of both lists: its wall time inside the render against the same
# arguments run alone, and the render's time outside its passes (probes, planning, waiting).
# The lists switch loudness normalisation off, which the hand-written command does not do.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
seconds=40
runs=3
[ "$bench_quick" = 1 ] && seconds=20 && runs=1
ranges=10
real_ffmpeg="$(command -v ffmpeg)"
cores="$(nproc)"

source_clip="$work/source.mp4"
bench_run 600 ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
  -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest "$source_clip"

mkdir -p "$work/out"
bench_tool_wrappers
bench_start_host plain
plain_port=$port
bench_start_host narrow taskset -c 0,1
narrow_port=$port
bench_start_host wrapped env ZORVIK_FFMPEG_DIR="$work/wrappers" ZORVIK_BENCH_TOOL_LOG="$work/runs"
wrapped_port=$port

# render PORT JOB EDL [OPTIONS]: one media_render; prints its wall time in ms.
render() {
  local body started
  body="{\"projectDir\":\"$project\",\"outPath\":\"$work/out/$2.mp4\",\"jobId\":\"$2\","
  body+="\"edl\":$3${4:+,\"options\":$4}}"
  started=$(ms_now)
  curl -sS --max-time 1200 -H 'Content-Type: application/json' --data "$body" \
    "http://127.0.0.1:$1/invoke/media_render" >"$work/reply.json"
  jq -e '.ok == true' "$work/reply.json" >/dev/null || { cat "$work/reply.json" >&2; exit 1; }
  echo $(($(ms_now) - started))
}

# ---- the plain list: ten ranges of two seconds spread over the source, each off a keyframe ----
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
plain_edl="{\"version\":1,\"sources\":{\"s1\":\"$source_clip\"},\"ranges\":[$list_ranges],"
plain_edl+="\"output\":{\"width\":1920,\"height\":1080,\"fps\":30},\"audio\":{\"loudnorm\":false}}"

# floor_once N [COMMAND PREFIX...]: the hand-written command; prints its wall time in ms.
floor_once() {
  local n="$1" started
  shift
  started=$(ms_now)
  "$@" timeout 1200 ffmpeg -hide_banner -loglevel error -nostdin -y -i "$source_clip" \
    -filter_complex "$graph" -map '[v]' -map '[a]' -c:v libx264 -profile:v high -preset fast \
    -crf 18 -pix_fmt yuv420p -c:a aac -b:a 192k -ar 48000 -ac 2 -movflags +faststart \
    "$work/out/floor-$n.mp4"
  echo $(($(ms_now) - started))
}

# plain_row LABEL PORT [COMMAND PREFIX...]
plain_row() {
  local label="$1" host_port="$2" ours=() floor=() n
  shift 2
  for ((n = 0; n < runs; n++)); do
    ours+=("$(render "$host_port" "plain-$n" "$plain_edl")")
    floor+=("$(floor_once "$n" "$@")")
    echo "$label run $n: media_render ${ours[-1]} ms, ffmpeg ${floor[-1]} ms" >&2
  done
  printf 'ROW\tmedia_render 10 ranges of 2 s, 1080p30%s\t%s\t%s\tms\t%s\n' "$label" \
    "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${floor[@]}" | median)" \
    "$([ -z "$label" ] && echo "<= 1.1x on 8 cores ($cores here)" || echo "report")"
}
plain_row "" "$plain_port"
plain_row ", 2 cores (taskset)" "$narrow_port" taskset -c 0,1

# ---- the passes of one render, logged by the wrapped host ----

# The runs of the wrapped host's last render, in start order, one log file a line.
logged_runs() { find "$work/runs" -type f -printf '%f\n' | sort -n | sed "s|^|$work/runs/|"; }

# field FILE K: the K-th NUL-separated field of a run's log (0: start, 1: end, 2: status).
field() { tr '\0' '\n' <"$1" | sed -n "$(($2 + 1))p"; }

# The pass's name: the file it writes (its last argument) without the work folder.
pass_name() { tr '\0' '\n' <"$1" | tail -n 1 | sed -e 's|^file:||' -e "s|^$project/||"; }

# run_alone FILE: the logged arguments run again by the real ffmpeg; prints its wall time in ms.
run_alone() {
  local args started
  mapfile -d '' args <"$1"
  started=$(ms_now)
  "$real_ffmpeg" "${args[@]:3}" >/dev/null 2>&1
  echo $(($(ms_now) - started))
}

# breakdown LABEL RENDER_MS: each logged pass inside the render against alone, to the log.
breakdown() {
  local label="$1" render_ms="$2" file inside alone first="" last=0 sum_inside=0 sum_alone=0
  echo "$label: passes (inside the render vs the same arguments alone)" >&2
  while read -r file; do
    local start end
    start="$(field "$file" 0)"
    end="$(field "$file" 1)"
    [ -z "$first" ] && first=$start
    ((end > last)) && last=$end
    inside=$(((end - start) / 1000000))
    alone="$(run_alone "$file")"
    sum_inside=$((sum_inside + inside))
    sum_alone=$((sum_alone + alone))
    printf '  %-40s from +%6d ms: %6d ms, alone %6d ms\n' "$(pass_name "$file")" \
      "$(((start - first) / 1000000))" "$inside" "$alone" >&2
  done < <(logged_runs)
  printf '  passes: %d ms inside, %d ms alone one after another; first start to last end %d ms;\n' \
    "$sum_inside" "$sum_alone" "$(((last - first) / 1000000))" >&2
  printf '  the render took %d ms: %d ms outside its passes (request, probes, planning, waits)\n' \
    "$render_ms" "$((render_ms - (last - first) / 1000000))" >&2
}

rm -rf "${work:?}/runs"/*
breakdown "plain list" "$(render "$wrapped_port" plain-passes "$plain_edl" '{"keepTemp":true}')"

# ---- the full-feature list ----
features="$work/features"
mkdir -p "$features"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
  -i "sine=frequency=220:sample_rate=44100:duration=$seconds" -ac 2 "$features/music.wav"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
  -i "sine=frequency=880:sample_rate=48000:duration=0.3" "$features/hit.wav"
captions=""
for ((i = 0; i < 6; i++)); do
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "color=c=white:s=900x120" \
    -frames:v 1 "$features/caption-$i.png"
  captions+="${captions:+,}{\"file\":\"$features/caption-$i.png\",\"startInOutput\":$((i * 3 + 1)),"
  captions+="\"duration\":2,\"kind\":\"caption\",\"x\":510,\"y\":880}"
done
full_edl="{\"version\":1,\"sources\":{\"s1\":\"$source_clip\"},\"ranges\":[$list_ranges],"
full_edl+="\"output\":{\"width\":1920,\"height\":1080,\"fps\":30,\"grade\":\"warm\","
full_edl+="\"color\":{\"look\":\"golden\",\"strength\":40}},\"audio\":{\"loudnorm\":false},"
full_edl+="\"music\":{\"file\":\"$features/music.wav\",\"gain\":0.4,\"duckGain\":0.15,"
full_edl+="\"speech\":[{\"start\":1,\"end\":6},{\"start\":9,\"end\":15}]},"
full_edl+="\"sfx\":[{\"sound\":\"file\",\"file\":\"$features/hit.wav\",\"at\":[2,8],\"gain\":0.8}],"
full_edl+="\"overlays\":[$captions],"
full_edl+="\"transitions\":[{\"at\":4,\"kind\":\"flash\",\"strength\":\"subtle\"},"
full_edl+="{\"at\":12,\"kind\":\"fade\",\"strength\":\"strong\"}]}"

rm -rf "${work:?}/runs"/*
full_inside="$(render "$wrapped_port" full-passes "$full_edl" '{"keepTemp":true}')"
# The floor: the cuts side by side, at most one per processor as the render runs them, then every
# later pass alone after the other, from the arguments the render logged.
mapfile -t full_runs < <(logged_runs)
full_floor_once() {
  local started file cuts=() rest=()
  for file in "${full_runs[@]}"; do
    if [[ "$(pass_name "$file")" == .render/*/seg_* ]]; then cuts+=("$file"); else rest+=("$file"); fi
  done
  started=$(ms_now)
  # shellcheck disable=SC2016  # the inner script's own arguments
  printf '%s\0' "${cuts[@]}" | xargs -0 -P "$(((${#cuts[@]} < cores) ? ${#cuts[@]} : cores))" -I{} \
    bash -c 'mapfile -d "" a <"$1"; "$2" "${a[@]:3}" >/dev/null 2>&1' _ {} "$real_ffmpeg"
  for file in "${rest[@]}"; do
    run_alone "$file" >/dev/null
  done
  echo $(($(ms_now) - started))
}
ours=()
floor=()
for ((n = 0; n < runs; n++)); do
  ours+=("$(render "$plain_port" "full-$n" "$full_edl")")
  floor+=("$(full_floor_once)")
  echo "full-feature run $n: media_render ${ours[-1]} ms, its passes alone ${floor[-1]} ms" >&2
done
breakdown "full-feature list" "$full_inside"
printf 'ROW\tmedia_render full-feature list (music ducked, a sound effect, captions, two transitions, a look)\t%s\t%s\tms\t<= 1.05x\n' \
  "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${floor[@]}" | median)"

# The lists the page actually sends, each against its floor (page.sh says which).
"$(dirname "$0")/page.sh"
