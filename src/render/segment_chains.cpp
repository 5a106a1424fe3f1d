#include "render/segment_chains.hpp"

#include "media/ffmpeg_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::render {

std::string fit_video_chain(std::string_view input_label, std::string_view output_label,
                            std::uint32_t width, std::uint32_t height, double fps, FitMode fit,
                            bool hdr, const std::optional<std::string>& extra) {
  std::string tail;
  if (extra) {
    tail = *extra + ",";
  }
  tail += fmt::format("fps={}:start_time=0,setsar=1,{}", media::format_fps(fps), kOutputConversion);
  const std::string head = hdr ? std::string(kToneMapChain) + "," : std::string();
  switch (fit) {
    case FitMode::crop_center:
      return fmt::format("{}{}scale={}:{}:force_original_aspect_ratio=increase,crop={}:{},{}[{}]",
                         input_label, head, width, height, width, height, tail, output_label);
    case FitMode::fit:
      return fmt::format(
          "{}{}scale={}:{}:force_original_aspect_ratio=decrease:force_divisible_by=2,"
          "pad={}:{}:(ow-iw)/2:(oh-ih)/2:color=black,{}[{}]",
          input_label, head, width, height, width, height, tail, output_label);
    case FitMode::blur_pad:
      break;
  }
  // The background is blurred at an eighth of the frame and scaled back up: the blur costs
  // little and looks the same.
  const std::uint32_t w8 = 2 * std::max<std::uint32_t>(width / 16, 1);
  const std::uint32_t h8 = 2 * std::max<std::uint32_t>(height / 16, 1);
  // boxblur refuses a radius above half the smaller side of a plane, and the chroma planes of
  // 4:2:0 are half the size: frames under 256 pixels a side get a smaller radius.
  const std::uint32_t radius = std::min<std::uint32_t>(8, std::min(w8, h8) / 4);
  return fmt::format(
      "{0}{1}split=2[bgsrc][fgsrc];[bgsrc]scale={2}:{3}:force_original_aspect_ratio=increase,"
      "crop={2}:{3},boxblur={8}:2,scale={4}:{5},setsar=1[bg];[fgsrc]scale={4}:{5}:"
      "force_original_aspect_ratio=decrease:force_divisible_by=2,setsar=1[fg];[bg][fg]overlay="
      "(main_w-overlay_w)/2:(main_h-overlay_h)/2,{6}[{7}]",
      input_label, head, w8, h8, width, height, tail, output_label, radius);
}

std::string segment_audio_chain(std::string_view input_label, std::uint64_t samples,
                                double fade_ms) {
  const double length = static_cast<double>(samples) / 48000.0;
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
