/*
 * Builds the ffmpeg filter text for a segment's sound and for paths inside filter options, and
 * decides whether a colour look takes effect. Each function works from its arguments alone. The
 * sound chain puts its first filter straight after the input label.
 */
#include "render/segment_chains.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::render {

std::string segment_audio_chain(std::string_view input_label, std::uint64_t samples,
                                double fade_ms) {
  const double length = static_cast<double>(samples) / 48000.0;
  // Half the length at most, so the two fades cannot overlap: 960 samples last 0.02 s, and a 30 ms
  // fade shrinks to 0.01 s each way.
  double fade = std::min(fade_ms / 1000.0, length / 2);
  if (!(fade > 0)) {
    fade = 0;  // negative or NaN
  }
  std::string chain = fmt::format(
      "{}aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,asetpts=N/SR/TB,apad,"
      "atrim=end_sample={}",
      input_label, samples);
  if (fade > 0) {
    chain += fmt::format(",afade=t=in:st=0:d={:.3f},afade=t=out:st={:.3f}:d={:.3f}", fade,
                         length - fade, fade);
  }
  return chain + "[a]";
}

std::string escape_filter_path(std::string_view path) {
  std::string option;
  for (const char c : path) {
    if (c == '\\' || c == '\'' || c == ':') {
      option += '\\';
    }
    option += c;
  }
  std::string graph;
  for (const char c : option) {
    // A colon needs no case here, but the backslash put before it does: a:b becomes a\:b and then
    // a\\:b.
    switch (c) {
      case ' ':
      case '\'':
      case ',':
      case ';':
      case '=':
      case '[':
      case ']':
      case '\\':
        graph += '\\';
        break;
      default:
        break;
    }
    graph += c;
  }
  return graph;
}

bool look_applies(const ColorAdjust& color) {
  if (!color.look && !color.lut_file) {
    return false;
  }
  if (color.strength && std::isfinite(*color.strength)) {
    return std::clamp(*color.strength, 0.0, 100.0) / 100.0 > 0;
  }
  return true;
}

bool vhs_look_applies(const ColorAdjust& color) {
  return color.look == "vhs" && !color.lut_file && look_applies(color);
}

}  // namespace zorvik::render
