#!/bin/bash
# Stands in for yt-dlp in the tests: the same command line, the same progress lines, a file
# written where the output template says. Driven by FAKE_YTDLP_* variables:
#   VERSION    what --version prints (default 2023.03.04)
#   LOG        file that gets each call's arguments, one per line, then "--"
#   INFO       file whose content the info pass (-J) prints
#   FAIL       text the next pass writes to standard error before exiting with 1
#   EXT        extension of the written file (default mp4; "none" writes no extension)
#   ZVFILE     path the final-file line names instead of the written file
#   HANG       folder: the download pass takes a lock on "held.lock" there, starts a grandchild
#              that shares it, writes both process ids and waits for ever
set -u
if [ "${1:-}" = "--version" ]; then
  echo "${FAKE_YTDLP_VERSION:-2023.03.04}"
  exit 0
fi
if [ -n "${FAKE_YTDLP_LOG:-}" ]; then
  printf '%s\n' "$@" -- >> "$FAKE_YTDLP_LOG"
fi
template=""
info_pass=0
while [ $# -gt 0 ]; do
  case "$1" in
    -o) template="$2"; shift ;;
    -J) info_pass=1 ;;
  esac
  shift
done
if [ -n "${FAKE_YTDLP_FAIL:-}" ]; then
  echo "WARNING: something harmless" >&2
  printf '%s\n' "$FAKE_YTDLP_FAIL" >&2
  exit 1
fi
if [ "$info_pass" = 1 ]; then
  cat "$FAKE_YTDLP_INFO"
  exit 0
fi
ext="${FAKE_YTDLP_EXT:-mp4}"
if [ "$ext" = none ]; then
  out="${template%.%(ext)s}"
else
  out="${template/\%(ext)s/$ext}"
fi
if [ -n "${FAKE_YTDLP_HANG:-}" ]; then
  # The lock is held until the tool and the grandchild have both ended.
  exec 9> "$FAKE_YTDLP_HANG/held.lock"
  flock 9
  sleep 1000 &
  echo $! > "$FAKE_YTDLP_HANG/grandchild.pid"
  echo $$ > "$FAKE_YTDLP_HANG/tool.pid"
  printf 'partial' > "$out"
  echo "ZVPROG downloading 100 1000 NA 10 18"
  wait
  exit 0
fi
echo "[youtube] abc: Downloading webpage"
printf 'ZVPROG downloading 0 1000000 NA NA 137\r'
echo "ZVPROG downloading 500000 1000000 NA 1000 137"
echo "ZVPROG finished 1000000 1000000 NA 1000 137"
echo "ZVPROG downloading 100000 NA 200000 1000 140" >&2
echo "ZVPROG finished 200000 200000 NA 1000 140"
echo "ZVPROG post started Merger"
head -c 1200 /dev/zero > "$out"
echo "ZVFILE ${FAKE_YTDLP_ZVFILE:-$out}"
exit 0
