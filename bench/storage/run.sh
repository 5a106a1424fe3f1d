#!/usr/bin/env bash
# Row: storage_move of 500 projects to another folder of the same volume through the test host,
# against `cp -al` of the same tree plus rewriting the JSON files that name the old root,
# alternating, the median of each. ZORVIK_BENCH_QUICK=1: 100 projects, one run of each side.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
count=500
runs=3
[ "$bench_quick" = 1 ] && count=100 && runs=1

host_home="$work/host"
root="$host_home/data/com.velquorin.zorvik/projects"
# The host's own temporary folder is one a move may not go to: it is kept apart from the targets.
mkdir -p "$root" "$work/host-tmp"

# Each project: its document naming files by absolute path, two sources with their records,
# posters and sound, as an imported project has them.
poster="$work/poster.bin"
head -c 65536 /dev/urandom >"$poster"
for ((i = 0; i < count; i++)); do
  project="$root/p$i"
  mkdir -p "$project/media/a$i" "$project/media/b$i"
  for source in a$i b$i; do
    printf '{"version":1,"hash":"%s","originalPath":"%s/footage/%s.mp4","poster":"%s/media/%s/poster.jpg"}' \
      "$source" "$project" "$source" "$project" "$source" >"$project/media/$source/source.json"
    cp "$poster" "$project/media/$source/poster.jpg"
    head -c 200000 /dev/zero >"$project/media/$source/audio.wav"
  done
  {
    printf '{"schemaVersion":3,"envelopeVersion":1,"kind":"project","savedAt":%d,"data":{"clips":[' "$((1700000000000 + i))"
    for ((k = 0; k < 40; k++)); do
      printf '%s{"path":"%s/media/a%d/audio.wav","note":"ข้อความทดสอบ %d"}' "$([ "$k" = 0 ] || echo ,)" "$project" "$i" "$k"
    done
    printf ']}}'
  } >"$project/project.json"
done
echo "$count projects: $(du -sh "$root" | cut -f1)" >&2

coproc HOST {
  exec env XDG_DATA_HOME="$host_home/data" XDG_CACHE_HOME="$host_home/cache" \
    XDG_CONFIG_HOME="$host_home/config" HOME="$host_home" TMPDIR="$work/host-tmp" \
    "$build/tests/testhost/zorvik-testhost" --port 0
}
host_pid=$HOST_PID
trap 'kill -TERM "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; bench_cleanup' EXIT
read -r announced <&"${HOST[0]}"
port="${announced##*:}"

ms_now() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ours=()
floor=()
whole=()
current="$root"
for ((n = 0; n < runs; n++)); do
  target="$work/moved-$n"
  mkdir -p "$target"
  started=$(ms_now)
  curl -sS --max-time 1200 -H 'Content-Type: application/json' --data "{\"folder\":\"$target\"}" \
    "http://127.0.0.1:$port/invoke/storage_move" >"$work/reply.json"
  jq -e '.ok == true' "$work/reply.json" >/dev/null || { cat "$work/reply.json" >&2; exit 1; }
  ours+=($(($(ms_now) - started)))
  current="$target/Zorvik"

  copy="$work/floor-$n"
  started=$(ms_now)
  cp -al "$current" "$copy"
  grep -rlF --include='*.json' "$current" "$copy" | xargs -r sed -i "s|$current|$copy|g"
  floor+=($(($(ms_now) - started)))
  # What the move must do beyond that floor: flush what it staged before naming the new root,
  # and delete one tree of links (removing the copy unlinks as many entries as removing the old
  # projects does, and frees the same rewritten files).
  sync -f "$copy"
  rm -rf "$copy"
  whole+=($(($(ms_now) - started)))
  echo "run $n: storage_move ${ours[-1]} ms, cp -al and rewrite ${floor[-1]} ms, with flush and removal ${whole[-1]} ms" >&2
done
printf 'ROW\tstorage_move %d projects, one volume\t%s\t%s\tms\t<= 1.5x\n' "$count" \
  "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${floor[@]}" | median)"
printf 'ROW\tstorage_move %d projects vs the same plus a flush and removing one tree\t%s\t%s\tms\t-\n' \
  "$count" "$(printf '%s\n' "${ours[@]}" | median)" "$(printf '%s\n' "${whole[@]}" | median)"
