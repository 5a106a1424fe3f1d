#!/usr/bin/env bash
# Rows: media_import, media_probe and media_project_thumb on generated 1080p and 4K clips (short
# and long keyframe interval), against the same ffmpeg/ffprobe commands run one after another
# and side by side.
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
seconds=6
[ "$bench_quick" = 1 ] && seconds=3

# Wrappers that log each command line and run the real program (found on PATH, as the host does).
mkdir -p "$work/wrappers" "$work/clips"
for tool in ffmpeg ffprobe; do
  real="$(command -v "$tool")"
  cat >"$work/wrappers/$tool" <<WRAPPER
#!/usr/bin/env bash
printf '%s\0' "$tool" "\$@" >"\$ZORVIK_BENCH_TOOL_LOG/\$(date +%s%N).\$\$"
exec "$real" "\$@"
WRAPPER
  chmod +x "$work/wrappers/$tool"
done

clips=()
for spec in 1080p:1920x1080 4k:3840x2160; do
  label="${spec%%:*}"
  size="${spec#*:}"
  for gop in 12 250; do
    clip="$work/clips/$label-gop$gop.mp4"
    bench_run 300 ffmpeg -hide_banner -loglevel error -nostdin -y \
      -f lavfi -i "testsrc2=size=$size:rate=30:duration=$seconds" \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
      -c:v libx264 -preset ultrafast -g "$gop" -pix_fmt yuv420p -c:a aac -shortest "$clip"
    clips+=(--clip "$label ${seconds}s keyframe every $gop=$clip")
  done
done
bench_run 1800 "$build/bench/zorvik-bench-media" --testhost "$build/tests/testhost/zorvik-testhost" \
  --work "$work" --wrappers "$work/wrappers" "${clips[@]}"
