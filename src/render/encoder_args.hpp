// The video encoder options of the composition pass: the settings the render chose (codec,
// speed preset, constant rate factor and an optional rate cap) turned into ffmpeg arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::render {

enum class EncoderMode {
  constant = 1,  // constant quality only
  capped,        // constant quality under a rate cap
};

struct EncoderSettings {
  EncoderMode mode = EncoderMode::constant;
  std::uint32_t maxrate_kbps = 0;  // the cap; read only in `capped` mode
  std::string preset;              // the x264/x265 speed preset, passed on unchanged
  std::uint32_t crf = 0;
  bool hevc = false;  // libx265 instead of libx264

  bool operator==(const EncoderSettings&) const = default;
};

// "-c:v", codec, "-profile:v", profile, "-preset", "-crf", the cap and its buffer (twice the
// cap) in capped mode, "-pix_fmt", "yuv420p", and for HEVC the "hvc1" tag and a quiet x265 log.
std::vector<std::string> encoder_args(const EncoderSettings& settings);

}  // namespace zorvik::render
