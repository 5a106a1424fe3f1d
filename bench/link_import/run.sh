#!/usr/bin/env bash
# Row: link_import_fetch through the test host with the tests' stand-in downloader (named by the
# ZORVIK_YTDLP override) serving a local 200 MB file, against the same stand-in run alone with the
# argument lists the host gave it (logged by the stand-in), alternating, the median of each.
# ZORVIK_BENCH_QUICK=1: a 50 MB file, one run of each side.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
megabytes=200
runs=3
[ "$bench_quick" = 1 ] && megabytes=50 && runs=1

# The file served, of random bytes so no layer below can shortcut the copy.
clip="$work/served.mp4"
head -c "$((megabytes * 1024 * 1024))" /dev/urandom >"$clip"
cat >"$work/info.json" <<'INFO'
{"id":"bench1","title":"คลิปทดสอบ","extractor_key":"TikTok","webpage_url":"https://www.tiktok.com/@a/video/1","requested_formats":[{"format_id":"137"}]}
INFO

# The stand-in: the tests' fake downloader (its passes, progress lines and final-file line), then
# the served file written where the output template says, as a real download would leave it.
mkdir -p "$work/bin"
cat >"$work/bin/yt-dlp" <<WRAPPER
#!/usr/bin/env bash
out=""
previous=""
for argument in "\$@"; do
  [ "\$previous" = -o ] && out="\$argument"
  previous="\$argument"
done
"$root/tests/linkimport/fake_yt_dlp.sh" "\$@" || exit \$?
if [ -n "\$out" ]; then cat "$clip" >"\${out/\%(ext)s/mp4}"; fi
WRAPPER
chmod +x "$work/bin/yt-dlp"

host_home="$work/host"
project="$host_home/data/com.velquorin.zorvik/projects/bench"
mkdir -p "$project"
coproc HOST {
  exec env XDG_DATA_HOME="$host_home/data" XDG_CACHE_HOME="$host_home/cache" \
    XDG_CONFIG_HOME="$host_home/config" HOME="$host_home" ZORVIK_YTDLP="$work/bin/yt-dlp" \
    FAKE_YTDLP_INFO="$work/info.json" FAKE_YTDLP_LOG="$work/calls.log" \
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

# replay: runs each logged call of the stand-in again, alone, into the folder it wrote to then.
replay() {
  local call=() line out previous
  while IFS= read -r line; do
    if [ "$line" != -- ]; then
      call+=("$line")
      continue
    fi
    out=""
    previous=""
    for line in "${call[@]}"; do
      [ "$previous" = -o ] && out="$line"
      previous="$line"
    done
    [ -n "$out" ] && mkdir -p "$(dirname "$out")"
    FAKE_YTDLP_INFO="$work/info.json" "$work/bin/yt-dlp" "${call[@]}" >/dev/null 2>&1 </dev/null
    [ -n "$out" ] && rm -rf "$(dirname "$out")"
    call=()
  done <"$work/calls.log.kept"
}

body="{\"projectDir\":\"$project\",\"url\":\"https://www.tiktok.com/@a/video/1\",\"jobId\":\"link\"}"
ours=()
floor=()
for ((n = 0; n < runs; n++)); do
  # A clip already in the footage folder is answered from there: each run starts without it.
  rm -rf "$project/footage" "$work/calls.log"
  started=$(ms_now)
  invoke link_import_fetch "$body"
  ours+=($(($(ms_now) - started)))
  jq -e ".value.cached == false and .value.size == $((megabytes * 1024 * 1024))" \
    "$work/reply.json" >/dev/null || { cat "$work/reply.json" >&2; exit 1; }
  mv "$work/calls.log" "$work/calls.log.kept"
  rm -rf "$project/footage"
  started=$(ms_now)
  replay
  floor+=($(($(ms_now) - started)))
  echo "link_import_fetch run $n: ours ${ours[-1]} ms, its $(grep -cx -- -- "$work/calls.log.kept") stand-in calls alone ${floor[-1]} ms" >&2
done
printf 'ROW\t%s\t%s\t%s\tms\t<= 1.1x\n' "link_import_fetch, ${megabytes} MB from the stand-in" \
  "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${floor[@]}" | median)"
