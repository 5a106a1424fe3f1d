#!/usr/bin/env bash
# Rows: the media commands that are one or two ffmpeg runs each, through the test host, against
# the same ffmpeg argument lists (logged by a wrapper as the host ran them) run alone, alternating,
# the median of each:
#   media_proxy full and quick of a 1080p and a 4K clip
#   media_speech_energy, media_audio_stats and media_visual_scan of a 10-minute 1080p clip
# ZORVIK_BENCH_QUICK=1: one minute, 5 s proxy clips, one run of each side.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
long_minutes=10
proxy_seconds=20
runs="${ZORVIK_BENCH_RUNS:-3}"
[ "$bench_quick" = 1 ] && long_minutes=1 && proxy_seconds=5 && runs=1
real_ffmpeg="$(command -v ffmpeg)"

# The wrapper: runs the real ffmpeg and logs its arguments, NUL-separated, one file per run.
mkdir -p "$work/wrappers" "$work/runs" "$work/clips"
cat >"$work/wrappers/ffmpeg" <<WRAPPER
#!/usr/bin/env bash
printf '%s\0' "\$@" >"\$ZORVIK_BENCH_TOOL_LOG/\$(date +%s%N).\$\$"
exec "$real_ffmpeg" "\$@"
WRAPPER
chmod +x "$work/wrappers/ffmpeg"
ln -s "$(command -v ffprobe)" "$work/wrappers/ffprobe"

# The long clip: one minute of talk-like picture and sound, repeated by stream copy.
minute="$work/clips/minute.mp4"
bench_run 900 ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=60" \
  -f lavfi -i "sine=frequency=300:sample_rate=48000:duration=60,volume='0.2+0.8*gt(mod(t,3),1)':eval=frame" \
  -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest "$minute"
long="$work/clips/long-1080p.mp4"
for ((i = 0; i < long_minutes; i++)); do echo "file '$minute'"; done >"$work/clips/long.txt"
bench_run 300 ffmpeg -hide_banner -loglevel error -nostdin -y -f concat -safe 0 \
  -i "$work/clips/long.txt" -c copy "$long"
for spec in 1080p:1920x1080 4k:3840x2160; do
  bench_run 600 ffmpeg -hide_banner -loglevel error -nostdin -y \
    -f lavfi -i "testsrc2=size=${spec#*:}:rate=30:duration=$proxy_seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$proxy_seconds" \
    -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest \
    "$work/clips/${spec%%:*}.mp4"
done

host_home="$work/host"
project="$host_home/data/com.velquorin.zorvik/projects/bench"
mkdir -p "$project"
coproc HOST {
  exec env XDG_DATA_HOME="$host_home/data" XDG_CACHE_HOME="$host_home/cache" \
    XDG_CONFIG_HOME="$host_home/config" HOME="$host_home" ZORVIK_FFMPEG_DIR="$work/wrappers" \
    ZORVIK_BENCH_TOOL_LOG="$work/runs" "$build/tests/testhost/zorvik-testhost" --port 0
}
host_pid=$HOST_PID
trap 'kill -TERM "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; bench_cleanup' EXIT
read -r announced <&"${HOST[0]}"
port="${announced##*:}"

ms_now() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

invoke() {
  curl -sS --max-time 3600 -H 'Content-Type: application/json' --data "$2" \
    "http://127.0.0.1:$port/invoke/$1" >"$work/reply.json"
  jq -e '.ok == true' "$work/reply.json" >/dev/null || { cat "$work/reply.json" >&2; exit 1; }
}

declare -A hashes
for name in long-1080p 1080p 4k; do
  clip="$work/clips/$name.mp4"
  invoke media_import "{\"projectDir\":\"$project\",\"paths\":[\"$clip\"],\"jobId\":\"import-$name\"}"
  hashes[$name]="$(jq -r '.value[0].media.hash' "$work/reply.json")"
done

# measure FIGURE CLEAN COMMAND BODY [FLOOR]: the command against its logged ffmpeg runs alone, or
# against FLOOR (a command line) for a command that runs no ffmpeg of its own. CLEAN is run before
# each side, so that neither finds the other's result.
measure() {
  local figure="$1" clean="$2" command="$3" body="$4" floor_command="${5:-}" ours=() floor=() n
  local started file args
  for ((n = 0; n < runs; n++)); do
    eval "$clean"
    rm -f "$work/runs"/*
    started=$(ms_now)
    invoke "$command" "$body"
    ours+=($(($(ms_now) - started)))
    eval "$clean"
    local logged=()
    mapfile -t logged < <(find "$work/runs" -type f -printf '%f\n' | sort -n | sed "s|^|$work/runs/|")
    started=$(ms_now)
    if [ -n "$floor_command" ]; then
      eval "$floor_command" >/dev/null 2>&1 </dev/null
    fi
    for file in "${logged[@]}"; do
      mapfile -d '' args <"$file"
      "$real_ffmpeg" "${args[@]}" >/dev/null 2>&1 </dev/null
    done
    floor+=($(($(ms_now) - started)))
    echo "$figure run $n: ours ${ours[-1]} ms, its $(find "$work/runs" -type f | wc -l) ffmpeg runs alone ${floor[-1]} ms" >&2
  done
  printf 'ROW\t%s\t%s\t%s\tms\t<= 1.05x\n' "$figure" \
    "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${floor[@]}" | median)"
}

for name in 1080p 4k; do
  folder="$project/media/${hashes[$name]}"
  for tier in full quick; do
    measure "media_proxy $tier, $name ${proxy_seconds} s" \
      "rm -f '$folder'/proxy*.mp4 '$folder'/proxy*.json" media_proxy \
      "{\"projectDir\":\"$project\",\"hash\":\"${hashes[$name]}\",\"tier\":\"$tier\",\"foreground\":true,\"jobId\":\"proxy\"}"
  done
done

long_folder="$project/media/${hashes[long-1080p]}"
long_body="{\"projectDir\":\"$project\",\"hash\":\"${hashes[long-1080p]}\",\"jobId\":\"analysis\"}"
# The energy is computed in process from the speech audio that the import extracted: its floor is
# ffmpeg decoding that file to raw samples.
measure "media_speech_energy, ${long_minutes} min 1080p" "rm -f '$long_folder/speech_energy.json'" \
  media_speech_energy "$long_body" \
  "'$real_ffmpeg' -hide_banner -loglevel error -nostdin -i '$long_folder/audio.wav' -f s16le -"
# The statistics read a file inside the project.
ln "$long" "$project/long-1080p.mp4"
measure "media_audio_stats, ${long_minutes} min 1080p" ":" media_audio_stats \
  "{\"projectDir\":\"$project\",\"path\":\"$project/long-1080p.mp4\",\"jobId\":\"stats\"}"
measure "media_visual_scan, ${long_minutes} min 1080p" "rm -f '$long_folder/visual_scan.json'" \
  media_visual_scan "$long_body"
