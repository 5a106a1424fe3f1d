#!/usr/bin/env bash
# Row: media_transcribe of a 30-minute source through the test host, with the tests' fake engine
# (it answers at once) as the local engine and a test model from a test catalogue, against the
# ffmpeg extraction of the speech audio (16 kHz mono PCM, the argument list the import ran, logged
# by a wrapper) run alone, alternating, the median of each. What is ours: the model check, the
# silence scan over the extracted audio, the engine's output read, the words segmented and trimmed,
# the transcript written. The log also gives the transcribe's own ffmpeg runs alone.
# ZORVIK_BENCH_QUICK=1: a 3-minute source, one run of each side.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
minutes=30
runs=3
[ "$bench_quick" = 1 ] && minutes=3 && runs=1
real_ffmpeg="$(command -v ffmpeg)"

# The wrapper: runs the real ffmpeg and logs its arguments, NUL-separated, one file per run.
mkdir -p "$work/wrappers" "$work/runs" "$work/clips" "$work/engine"
cat >"$work/wrappers/ffmpeg" <<WRAPPER
#!/usr/bin/env bash
printf '%s\0' "\$@" >"\$ZORVIK_BENCH_TOOL_LOG/\$(date +%s%N).\$\$"
exec "$real_ffmpeg" "\$@"
WRAPPER
chmod +x "$work/wrappers/ffmpeg"
ln -s "$(command -v ffprobe)" "$work/wrappers/ffprobe"

# The source: one minute of a small picture and talk-like sound, repeated by stream copy.
minute="$work/clips/minute.mp4"
bench_run 600 ffmpeg -hide_banner -loglevel error -nostdin -y \
  -f lavfi -i "testsrc2=size=640x360:rate=30:duration=60" \
  -f lavfi -i "sine=frequency=300:sample_rate=48000:duration=60,volume='0.2+0.8*gt(mod(t,3),1)':eval=frame" \
  -c:v libx264 -preset ultrafast -g 60 -pix_fmt yuv420p -c:a aac -shortest "$minute"
source_clip="$work/clips/talk.mp4"
for ((i = 0; i < minutes; i++)); do echo "file '$minute'"; done >"$work/clips/list.txt"
bench_run 300 ffmpeg -hide_banner -loglevel error -nostdin -y -f concat -safe 0 \
  -i "$work/clips/list.txt" -c copy "$source_clip"

# The engine and its model, as the speech-to-text tests install them.
cp "$root/tests/fakes/fake_whisper_cli.sh" "$work/engine/whisper-cli"
chmod +x "$work/engine/whisper-cli"
host_home="$work/host"
app="$host_home/data/com.velquorin.zorvik"
project="$app/projects/bench"
mkdir -p "$project" "$app/stt/models"
{ printf 'ggml test model bytes\n'; head -c 4000 /dev/zero | tr '\0' m; } >"$app/stt/models/ggml-test.bin"
jq -n --arg sha "$(sha256sum "$app/stt/models/ggml-test.bin" | cut -d' ' -f1)" \
  --argjson size "$(stat -c %s "$app/stt/models/ggml-test.bin")" \
  '{models: [{id: "test-model", fileName: "ggml-test.bin", sha256: $sha, sizeBytes: $size,
    recommended: true}]}' >"$work/catalogue.json"

coproc HOST {
  exec env XDG_DATA_HOME="$host_home/data" XDG_CACHE_HOME="$host_home/cache" \
    XDG_CONFIG_HOME="$host_home/config" HOME="$host_home" ZORVIK_FFMPEG_DIR="$work/wrappers" \
    ZORVIK_BENCH_TOOL_LOG="$work/runs" ZORVIK_WHISPER_DIR="$work/engine" \
    ZORVIK_TEST_STT_CATALOGUE="$work/catalogue.json" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    "$build/tests/testhost/zorvik-testhost" --port 0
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

# The import extracts the speech audio; its logged argument list is the floor, written elsewhere.
invoke media_import "{\"projectDir\":\"$project\",\"paths\":[\"$source_clip\"],\"jobId\":\"import\"}"
hash="$(jq -r '.value[0].media.hash' "$work/reply.json")"
extraction=()
for file in $(find "$work/runs" -type f -printf '%f\n' | sort -n); do
  mapfile -d '' args <"$work/runs/$file"
  if [[ " ${args[*]} " == *" -ar 16000 -c:a pcm_s16le "* ]]; then
    extraction=("${args[@]:0:${#args[@]}-1}" "file:$work/floor.wav")
  fi
done
((${#extraction[@]})) || { echo "no speech audio extraction logged" >&2; exit 1; }

body="{\"projectDir\":\"$project\",\"hash\":\"$hash\",\"engine\":\"whisper\",\"force\":true,\"jobId\":\"stt\"}"
ours=()
floor=()
for ((n = 0; n < runs; n++)); do
  rm -f "$work/runs"/*
  started=$(ms_now)
  invoke media_transcribe "$body"
  ours+=($(($(ms_now) - started)))
  jq -e '.value.words | length > 0' "$work/reply.json" >/dev/null || { cat "$work/reply.json" >&2; exit 1; }
  started=$(ms_now)
  "$real_ffmpeg" "${extraction[@]}" >/dev/null 2>&1 </dev/null
  floor+=($(($(ms_now) - started)))
  rm -f "$work/floor.wav"
  started=$(ms_now)
  for file in $(find "$work/runs" -type f -printf '%f\n' | sort -n); do
    mapfile -d '' args <"$work/runs/$file"
    "$real_ffmpeg" "${args[@]}" >/dev/null 2>&1 </dev/null
  done
  echo "media_transcribe run $n: ours ${ours[-1]} ms, the audio extraction alone ${floor[-1]} ms," \
    "the transcribe's own $(find "$work/runs" -type f | wc -l) ffmpeg runs alone $(($(ms_now) - started)) ms" >&2
done
printf 'ROW\t%s\t%s\t%s\tms\t<= 1.2x\n' "media_transcribe, ${minutes} min source, fake engine" \
  "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${floor[@]}" | median)"
