#!/usr/bin/env bash
# Rows: music_beats on a three-minute track beside ffmpeg's decode of it alone; a 70-second
# video's sound taken out by sfx_local_prepare beside the same ffmpeg command line; a 20 MB track
# downloaded by the track download beside core's plain download of the same file.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_run 300 "$build/bench/sound/zorvik-bench-sound" "$work"
