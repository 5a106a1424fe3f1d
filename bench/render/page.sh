#!/usr/bin/env bash
# Rows of the lists the page actually sends (a quality and a codec always, captions as cue
# pictures, loudness on), through the test host, each alternating with its floor in the same run,
# the median of each:
#   a 60 s 1080x1920 short from 12 ranges of 5 s of a 1080p30 source, caption cues, quality final,
#     H.264 "standard", loudness on  vs one hand-written ffmpeg command doing the same cuts, crop,
#     caption burn-in and loudness normalisation with the same final encoder settings
#   the same from a 4K source; both with the peak memory of the render's children, sampled
#   the lossless fall-back (25 ranges of 2 s, more than the composition draws itself): the peak
#     of the render's temporary disk and of its children's memory, sampled, and the disk's peak
#     scaled to a 10-minute list
#   the plain 8-range 1080p list (no overlays, quality final, H.264 "standard", loudness on)  vs
#     its one command
#   the full-feature list (music ducked, a sound effect, captions, two transitions, a look, a
#     b-roll overlay, a freeze)  vs the same ffmpeg passes run alone from the render's own argument
#     lists (the cuts side by side as the render runs them, every later pass after the other), and
#     vs one hand-written ffmpeg command doing the same as far as one command can
# Run by run.sh, or alone: ZORVIK_BUILD_DIR=build bench/render/page.sh
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
runs="${ZORVIK_BENCH_RUNS:-3}"
# ZORVIK_BENCH_PAGE_ROWS: some of "page 4k disk plain full" (default all).
rows="${ZORVIK_BENCH_PAGE_ROWS:-page 4k disk plain full}"
wants() { [[ " $rows " == *" $1 "* ]]; }
minutes=10
minutes_4k=2
[ "$bench_quick" = 1 ] && runs=1 && minutes=2 && minutes_4k=1
real_ffmpeg="$(command -v ffmpeg)"
cores="$(nproc)"
echo "page lists: load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# ZORVIK_BENCH_SOURCES: a folder whose source1080.mp4 / source4k.mp4 are used when present.
make_source() {
  local out="$1" size="$2" seconds="$3" kept="${ZORVIK_BENCH_SOURCES:-}/$(basename "$1")"
  if [ -n "${ZORVIK_BENCH_SOURCES:-}" ] && [ -f "$kept" ]; then
    ln -s "$kept" "$out"
    return
  fi
  bench_run 1800 ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=$size:rate=30:duration=$seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
    -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest "$out"
}
src1080="$work/source1080.mp4"
src4k="$work/source4k.mp4"
make_source "$src1080" 1920x1080 $((minutes * 60))
if wants 4k; then make_source "$src4k" 3840x2160 $((minutes_4k * 60)); fi

mkdir -p "$work/out" "$work/cues"
bench_tool_wrappers
bench_start_host plain
plain_port=$port
plain_pid=$host_pid
bench_start_host wrapped env ZORVIK_FFMPEG_DIR="$work/wrappers" ZORVIK_BENCH_TOOL_LOG="$work/runs"
wrapped_port=$port

# The peak, over samples every 0.1 s, of the summed resident memory of the plain host's children
# (the ffmpeg runs), in MiB, written to $work/peak while a render runs.
# (ps fails while the host has no child: under pipefail and errexit that ended the sampler at its
# first sample, before any child had started, so the peak read 0.)
sample_children() {
  local peak=0 now
  while :; do
    now=$({ ps --ppid "$plain_pid" -o rss= 2>/dev/null || true; } | awk '{ s += $1 } END { print s + 0 }')
    ((now > peak)) && peak=$now && echo $((peak / 1024)) >"$work/peak"
    sleep 0.1
  done
}

# render PORT JOB EDL [OPTIONS]: one media_render; prints its wall time in ms.
render() {
  local body started
  body="{\"projectDir\":\"$project\",\"outPath\":\"$work/out/$2.mp4\",\"jobId\":\"$2\","
  body+="\"edl\":$3${4:+,\"options\":$4}}"
  started=$(ms_now)
  curl -sS --max-time 1800 -H 'Content-Type: application/json' --data "$body" \
    "http://127.0.0.1:$1/invoke/media_render" >"$work/reply.json"
  jq -e '.ok == true' "$work/reply.json" >/dev/null || { cat "$work/reply.json" >&2; exit 1; }
  echo $(($(ms_now) - started))
}

# Caption cues as the page draws them: one transparent 1080x1920 picture per cue with the line
# near the bottom, two seconds each, back to back from 0.5 s.
cue_count=28
cue_json=""
cue_list="$work/cues/floor.ffconcat"
printf 'ffconcat version 1.0\n' >"$cue_list"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "color=c=black@0:s=1080x1920,format=rgba" \
  -frames:v 1 "$work/cues/blank.png"
printf "file '%s'\nduration 0.5\n" "$work/cues/blank.png" >>"$cue_list"
for ((i = 0; i < cue_count; i++)); do
  cue="$work/cues/cue-$i.png"
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
    -i "color=c=black@0:s=1080x1920,format=rgba,geq=r='255*gt(Y,1500)':g=255:b='200+X/20':a='200*between(X,90,990)*between(Y,1420,1580)'" \
    -frames:v 1 "$cue"
  cue_json+="${cue_json:+,}{\"file\":\"$cue\",\"startInOutput\":$(awk -v i="$i" 'BEGIN { printf "%.3f", 0.5 + 2 * i }'),"
  cue_json+="\"duration\":2,\"kind\":\"caption\"}"
  printf "file '%s'\nduration 2\n" "$cue" >>"$cue_list"
done
printf "file '%s'\nduration 4\nfile '%s'\n" "$work/cues/blank.png" "$work/cues/blank.png" >>"$cue_list"

# ranges_of SOURCE_SECONDS COUNT LENGTH: the ranges spread evenly over the source, off keyframes.
ranges_json=""
floor_inputs=()
floor_graph=""
# build_ranges SOURCE SECONDS COUNT LENGTH WIDTH HEIGHT: sets ranges_json, and floor_inputs and
# floor_graph: the same cuts as one concat-demuxer input (in and out points, so only the ranges
# are read and decoded, one after another), fitted to WIDTHxHEIGHT into [vc][ac]. (Twelve
# inputs of one graph would be read side by side and queue their decoded 4K frames.)
build_ranges() {
  local source="$1" seconds="$2" count="$3" length="$4" width="$5" height="$6" i start end
  local step list="$work/floor-ranges.ffconcat"
  step=$(awk -v s="$seconds" -v n="$count" 'BEGIN { printf "%.3f", s / n }')
  ranges_json=""
  printf 'ffconcat version 1.0\n' >"$list"
  for ((i = 0; i < count; i++)); do
    start="$(awk -v i="$i" -v s="$step" 'BEGIN { printf "%.3f", i * s + 0.37 }')"
    end="$(awk -v a="$start" -v l="$length" 'BEGIN { printf "%.3f", a + l }')"
    ranges_json+="${ranges_json:+,}{\"source\":\"s1\",\"start\":$start,\"end\":$end}"
    printf "file '%s'\ninpoint %s\noutpoint %s\n" "$source" "$start" "$end" >>"$list"
  done
  floor_inputs=(-f concat -safe 0 -i "$list")
  floor_graph="[0:v]scale=$width:$height:force_original_aspect_ratio=increase,crop=$width:$height,"
  floor_graph+="fps=30,setsar=1,format=yuv420p[vc];[0:a]aresample=48000[ac]"
}

# The encoder settings the render derives for quality final, H.264 "standard" at 30 fps on a
# 1080x1920 or 1920x1080 frame (crf 21, "medium", capped at 8000 kbit/s).
encoder=(-c:v libx264 -profile:v high -preset medium -crf 21 -maxrate 8000k -bufsize 16000k
  -pix_fmt yuv420p)
audio_out=(-c:a aac -b:a 192k -ar 48000 -ac 2)

# floor_once N CAPTIONS: the one command; prints its wall time in ms.
floor_once() {
  local n="$1" captions="$2" started graph="$floor_graph" extra=()
  if [ "$captions" = 1 ]; then
    extra=(-f concat -safe 0 -i "$cue_list")
    graph+=";[1:v]format=rgba[cap];[vc][cap]overlay=0:0:eof_action=pass,format=yuv420p[v]"
  else
    graph+=";[vc]null[v]"
  fi
  graph+=";[ac]loudnorm=I=-14:TP=-1:LRA=11,aresample=48000[a]"
  started=$(ms_now)
  timeout 1800 "$real_ffmpeg" -hide_banner -loglevel error -nostdin -y "${floor_inputs[@]}" "${extra[@]}" \
    -filter_complex "$graph" -map '[v]' -map '[a]' "${encoder[@]}" "${audio_out[@]}" \
    -movflags +faststart "$work/out/floor-$n.mp4" >&2 || { echo "the floor's command failed" >&2; exit 1; }
  echo $(($(ms_now) - started))
}

logged_runs() { find "$work/runs" -type f -printf '%f\n' | sort -n | sed "s|^|$work/runs/|"; }
pass_name() { tr '\0' '\n' <"$1" | tail -n 1 | sed -e 's|^file:||' -e "s|^$project/||"; }
field() { tr '\0' '\n' <"$1" | sed -n "$(($2 + 1))p"; }

# breakdown LABEL EDL: one render through the wrapped host; each pass's start and wall time to
# the log.
breakdown() {
  local label="$1" edl="$2" file first="" total
  rm -rf "${work:?}/runs"/*
  total="$(render "$wrapped_port" "breakdown-$RANDOM" "$edl" '{"quality":"final"}')"
  echo "$label: the render took $total ms; its passes (start, wall time):" >&2
  while read -r file; do
    local start end
    start="$(field "$file" 0)"
    end="$(field "$file" 1)"
    [ -z "$first" ] && first=$start
    printf '  %-40s from +%6d ms: %6d ms\n' "$(pass_name "$file")" \
      "$(((start - first) / 1000000))" "$(((end - start) / 1000000))" >&2
  done < <(logged_runs)
}

# page_row LABEL SOURCE EDL CAPTIONS [PEAK]
page_row() {
  local label="$1" source="$2" edl="$3" captions="$4" peak="${5:-}" ours=() floor=() n sampler
  for ((n = 0; n < runs; n++)); do
    if [ -n "$peak" ]; then
      rm -f "$work/peak"
      sample_children &
      sampler=$!
    fi
    ours+=("$(render "$plain_port" "page-$n-$RANDOM" "$edl" '{"quality":"final"}')")
    if [ -n "$peak" ]; then
      kill "$sampler" 2>/dev/null || true
      wait "$sampler" 2>/dev/null || true
      peaks+=("$(cat "$work/peak" 2>/dev/null || echo 0)")
    fi
    floor+=("$(floor_once "$n" "$captions")")
    echo "$label run $n: media_render ${ours[-1]} ms, ffmpeg ${floor[-1]} ms, load $(cut -d' ' -f1 /proc/loadavg)" >&2
  done
  printf 'ROW\t%s\t%s\t%s\tms\t<= 1.1x\n' "$label" \
    "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${floor[@]}" | median)"
}

page_output='"output":{"width":1080,"height":1920,"fps":30,"quality":"standard","codec":"h264"}'

if wants page; then
build_ranges "$src1080" $((minutes * 60)) 12 5 1080 1920
page_edl="{\"version\":1,\"sources\":{\"s1\":\"$src1080\"},\"ranges\":[$ranges_json],"
page_edl+="\"overlays\":[$cue_json],$page_output}"
peaks=()
page_row "media_render page short: 12 ranges of 5 s, 1080p30 source to 1080x1920, caption cues, final, h264, loudness" \
  "$src1080" "$page_edl" 1 peak
printf 'ROW\tmedia_render page short: peak memory of its children (sampled)\t%s\t-\tMiB\t<= 2048\n' \
  "$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)"
breakdown "page short, 1080p source" "$page_edl"
fi

if wants 4k; then
build_ranges "$src4k" $((minutes_4k * 60)) 12 5 1080 1920
page4k_edl="{\"version\":1,\"sources\":{\"s1\":\"$src4k\"},\"ranges\":[$ranges_json],"
page4k_edl+="\"overlays\":[$cue_json],$page_output}"
peaks=()
page_row "media_render page short from a 4K source (otherwise as above)" "$src4k" "$page4k_edl" 1 peak
printf 'ROW\tmedia_render page short from a 4K source: peak memory of its children (sampled)\t%s\t-\tMiB\t<= 3072\n' \
  "$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)"
fi

if wants disk; then
# The peak, over samples every 0.2 s, of the bytes in the project's work folders while a render
# runs, written to $work/disk.
sample_disk() {
  local peak=0 now
  while :; do
    now=$({ du -sb "$project/.render" 2>/dev/null || true; } | awk '{ s += $1 } END { print s + 0 }')
    ((now > peak)) && peak=$now && echo "$peak" >"$work/disk"
    sleep 0.2
  done
}
build_ranges "$src1080" $((minutes * 60)) 25 2 1080 1920
disk_edl="{\"version\":1,\"sources\":{\"s1\":\"$src1080\"},\"ranges\":[$ranges_json],$page_output}"
rm -f "$work/disk" "$work/peak"
sample_disk &
disk_sampler=$!
sample_children &
sampler=$!
disk_ms=$(render "$plain_port" "disk-$RANDOM" "$disk_edl" '{"quality":"final"}')
kill "$disk_sampler" "$sampler" 2>/dev/null || true
wait "$disk_sampler" "$sampler" 2>/dev/null || true
printf 'ROW\tlossless fall-back, 25 ranges of 2 s at 1080x1920: peak memory of its children (sampled)\t%s\t-\tMiB\t<= 2048\n' \
  "$(cat "$work/peak" 2>/dev/null || echo 0)"
disk_peak=$(cat "$work/disk" 2>/dev/null || echo 0)
echo "lossless fall-back: 25 ranges of 2 s (1500 frames) in $disk_ms ms, peak work folder $disk_peak bytes" >&2
printf 'ROW\tlossless fall-back, 25 ranges of 2 s at 1080x1920: peak temporary disk (sampled)\t%s\t-\tMiB\treport\n' \
  "$((disk_peak / 1048576))"
printf 'ROW\tthe same scaled to a 10-minute list (18000 frames) of this footage\t%s\t-\tMiB\treport\n' \
  "$((disk_peak * 18000 / 1500 / 1048576))"
fi

if wants plain; then
build_ranges "$src1080" $((minutes * 60)) 8 5 1920 1080
plain_edl="{\"version\":1,\"sources\":{\"s1\":\"$src1080\"},\"ranges\":[$ranges_json],"
plain_edl+="\"output\":{\"width\":1920,\"height\":1080,\"fps\":30,\"quality\":\"standard\",\"codec\":\"h264\"}}"
page_row "media_render plain 8 ranges of 5 s, 1080p30, final, h264, loudness" "$src1080" "$plain_edl" 0
breakdown "plain 8 ranges" "$plain_edl"
fi

if wants full; then
# ---- the full-feature list against its passes run alone ----
run_alone() {
  local args started
  mapfile -d '' args <"$1"
  started=$(ms_now)
  "$real_ffmpeg" "${args[@]:3}" >/dev/null 2>&1
  echo $(($(ms_now) - started))
}
features="$work/features"
mkdir -p "$features"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
  -i "sine=frequency=220:sample_rate=44100:duration=60" -ac 2 "$features/music.wav"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
  -i "sine=frequency=880:sample_rate=48000:duration=0.3" "$features/hit.wav"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
  -i "testsrc=size=1280x720:rate=30:duration=4" -c:v libx264 -preset ultrafast "$features/broll.mp4"
build_ranges "$src1080" $((minutes * 60)) 12 5 1080 1920
full_edl="{\"version\":1,\"sources\":{\"s1\":\"$src1080\"},\"ranges\":[$ranges_json],"
full_edl+="\"output\":{\"width\":1080,\"height\":1920,\"fps\":30,\"quality\":\"standard\",\"codec\":\"h264\","
full_edl+="\"grade\":\"warm\",\"color\":{\"look\":\"golden\",\"strength\":40}},"
full_edl+="\"music\":{\"file\":\"$features/music.wav\",\"gain\":0.4,\"duckGain\":0.15,"
full_edl+="\"speech\":[{\"start\":1,\"end\":6},{\"start\":9,\"end\":15}]},"
full_edl+="\"sfx\":[{\"sound\":\"file\",\"file\":\"$features/hit.wav\",\"at\":[2,8],\"gain\":0.8}],"
full_edl+="\"overlays\":[$cue_json,{\"file\":\"$features/broll.mp4\",\"startInOutput\":20,\"duration\":3,\"kind\":\"broll\"}],"
full_edl+="\"freezes\":[{\"at\":40,\"duration\":1}],"
full_edl+="\"transitions\":[{\"at\":5,\"kind\":\"flash\",\"strength\":\"subtle\"},"
full_edl+="{\"at\":30,\"kind\":\"fade\",\"strength\":\"strong\"}]}"
rm -rf "${work:?}/runs"/*
render "$wrapped_port" full-passes "$full_edl" '{"quality":"final","keepTemp":true}' >/dev/null
mapfile -t full_runs < <(logged_runs)
full_floor_once() {
  local started file cuts=() rest=() side=()
  for file in "${full_runs[@]}"; do
    case "$(pass_name "$file")" in
      .render/*/seg_*) cuts+=("$file") ;;
      *) rest+=("$file") ;;
    esac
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
# The full-feature list as one hand-written command: the same cuts and fit, the render's own look
# table (kept from the run above), the flash and the fade as brightness envelopes (a crossfade
# needs both sides of its cut, which one concat input cannot give), the b-roll laid over 20..23 s,
# the frame at 40 s held for a second, the caption cues, the music ducked under the speech spans,
# the two hits and one-pass loudness normalisation, with the same final encoder settings.
full_look="$(find "$project/.render" -name look.cube -print -quit)"
full_one_once() {
  local started graph="$floor_graph"
  if [ -n "$full_look" ]; then
    graph="${graph/\[vc\]/,lut3d=file=${full_look}[vc]}"
  fi
  graph+=";[vc]eq=eval=frame:brightness='0.4*max(0,1-abs(t-5)/0.15)-0.6*max(0,1-abs(t-30)/0.5)'[vt]"
  graph+=";[vt]split=2[vm][vf];[vf]trim=start_frame=1200:end_frame=1201,setpts=PTS-STARTPTS,"
  graph+="loop=loop=29:size=1,setpts=N/30/TB+40/TB[fz];[vm][fz]overlay=eof_action=pass:enable='between(t,40,41)'[vz]"
  graph+=";[2:v]scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920,setsar=1,"
  graph+="setpts=PTS-STARTPTS+20/TB[br];[vz][br]overlay=eof_action=pass:enable='between(t,20,23)'[vb]"
  graph+=";[1:v]format=rgba[cap];[vb][cap]overlay=0:0:eof_action=pass,format=yuv420p[v]"
  graph+=";[3:a]aresample=48000,volume=eval=frame:volume='if(between(t,1,6)+between(t,9,15),0.15,0.4)'[mu]"
  graph+=";[4:a]aresample=48000,volume=0.8,asplit=2[h1][h2];[h1]adelay=2000:all=1[ha];[h2]adelay=8000:all=1[hb]"
  graph+=";[ac][mu][ha][hb]amix=inputs=4:duration=first:normalize=0,loudnorm=I=-14:TP=-1:LRA=11,aresample=48000[a]"
  started=$(ms_now)
  timeout 1800 "$real_ffmpeg" -hide_banner -loglevel error -nostdin -y "${floor_inputs[@]}" \
    -f concat -safe 0 -i "$cue_list" -i "$features/broll.mp4" -stream_loop -1 -i "$features/music.wav" \
    -i "$features/hit.wav" -filter_complex "$graph" -map '[v]' -map '[a]' "${encoder[@]}" \
    "${audio_out[@]}" -movflags +faststart "$work/out/full-one.mp4" >&2 ||
    { echo "the full-feature list's one command failed" >&2; exit 1; }
  echo $(($(ms_now) - started))
}
ours=()
floor=()
one=()
for ((n = 0; n < runs; n++)); do
  ours+=("$(render "$plain_port" "full-$n" "$full_edl" '{"quality":"final"}')")
  floor+=("$(full_floor_once)")
  one+=("$(full_one_once)")
  echo "full-feature run $n: media_render ${ours[-1]} ms, its passes alone ${floor[-1]} ms, one command ${one[-1]} ms, load $(cut -d' ' -f1 /proc/loadavg)" >&2
done
echo "full-feature list passes:" >&2
for file in "${full_runs[@]}"; do
  echo "  $(pass_name "$file"): $((($(field "$file" 1) - $(field "$file" 0)) / 1000000)) ms inside" >&2
done
printf 'ROW\tmedia_render full-feature list (music ducked, a sound effect, captions, two transitions, a look, a b-roll, a freeze) vs its passes alone\t%s\t%s\tms\t<= 1.05x\n' \
  "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${floor[@]}" | median)"
printf 'ROW\tmedia_render full-feature list vs one hand-written ffmpeg command (look table, flash and fade as envelopes, b-roll, freeze, captions, ducked music, hits, loudness)\t%s\t%s\tms\treport\n' \
  "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${one[@]}" | median)"
fi
echo "page lists: load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
