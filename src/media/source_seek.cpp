#include "media/source_seek.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::media {

std::int64_t frame_on_screen_at(double start, double fps) {
  if (!std::isfinite(start) || !std::isfinite(fps) || !(start > 0) || !(fps > 0)) {
    return 0;
  }
  // A frame n sits at n / fps: the last one not after start + slack. The product is nudged by a
  // few parts in 10^12 so a start that is exactly on a frame is not lost to a rounding below it.
  const double frame = std::floor((start + kStartSlack) * fps * (1 + 1e-12));
  return frame < 9e15 ? static_cast<std::int64_t>(frame) : 0;
}

bool seek_lands_on_keyframe(const std::optional<std::string>& format_name) {
  if (!format_name) {
    return false;
  }
  const std::string& name = *format_name;
  return name.find("mov") != std::string::npos || name.find("mp4") != std::string::npos ||
         name.find("matroska") != std::string::npos || name.find("webm") != std::string::npos;
}

SourceSeek source_seek(double start, const std::optional<std::string>& format_name) {
  if (!std::isfinite(start) || !(start > 0)) {
    return {};
  }
  if (seek_lands_on_keyframe(format_name)) {
    return SourceSeek{.input = start, .offset = 0};
  }
  // Written with 3 decimals, the input and the offset add up to the start again. Never 0: on
  // these containers ffmpeg counts an input read from 0 from the first of the streams a run
  // uses (the picture alone in the composition), not from the file's start as every seek does.
  const double input = std::max(0.001, std::round((start - kSeekLead) * 1000) / 1000);
  if (input >= start) {
    return SourceSeek{.input = start, .offset = 0};
  }
  return SourceSeek{.input = input, .offset = std::round((start - input) * 1000) / 1000};
}

std::vector<std::string> seek_input_args(const SourceSeek& seek) {
  return {"-noaccurate_seek", "-ss", fmt::format("{:.3f}", seek.input)};
}

std::vector<std::string> accurate_seek_input_args(const SourceSeek& seek) {
  if (seek.offset > 0) {
    return seek_input_args(seek);
  }
  return {"-ss", fmt::format("{:.3f}", seek.input)};
}

std::string seek_lead_trim(const SourceSeek& seek, std::optional<double> duration) {
  if (!(seek.offset > 0)) {
    return {};
  }
  const std::string end = duration && std::isfinite(*duration)
                              ? fmt::format(":end={:.6f}", seek.offset + *duration)
                              : std::string();
  return fmt::format("trim=start={0:.3f}{1},setpts=PTS-{0:.3f}/TB,", seek.offset, end);
}

}  // namespace zorvik::media
