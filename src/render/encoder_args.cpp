/*
 * Turns encoder settings into ffmpeg's video options, starting from the ones every encode needs
 * and adding the rate cap and the HEVC extras only where the settings call for them.
 */
#include "render/encoder_args.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::render {

std::vector<std::string> encoder_args(const EncoderSettings& settings) {
  std::vector<std::string> args{"-c:v",       settings.hevc ? "libx265" : "libx264",
                                "-profile:v", settings.hevc ? "main" : "high",
                                "-preset",    settings.preset,
                                "-crf",       std::to_string(settings.crf)};
  if (settings.mode == EncoderMode::capped) {
    // The buffer is twice the cap; computed in 64 bits so the largest cap cannot wrap.
    const std::uint64_t buffer = std::uint64_t{settings.maxrate_kbps} * 2;
    // A cap of 8000 becomes "-maxrate 8000k -bufsize 16000k".
    args.insert(args.end(), {"-maxrate", std::to_string(settings.maxrate_kbps) + "k", "-bufsize",
                             std::to_string(buffer) + "k"});
  }
  args.insert(args.end(), {"-pix_fmt", "yuv420p"});
  // Apple players expect the "hvc1" tag before they play HEVC in an MP4.
  if (settings.hevc) {
    args.insert(args.end(), {"-tag:v", "hvc1", "-x265-params", "log-level=error"});
  }
  return args;
}

}  // namespace zorvik::render
