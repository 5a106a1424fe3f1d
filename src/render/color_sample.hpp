// `media_color_sample`, which grabs one small frame at each of a few points of a finished edit
// and answers their colour statistics (media/frame_color_stats.hpp) together, for the page's
// automatic colour correction.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

struct ColorSampleAt {
  std::string path;
  double at = 0;
  static const core::record::Table& fields();
};

struct ColorSampleReply {
  double brightness = 0;
  double contrast = 0;
  double saturation = 0;
  double warmth = 0;
  std::uint32_t frames = 0;
  static const core::record::Table& fields();
};

// The grab of one sample (after the program): the frame at `at` seconds (0 when below 0 or not
// finite) as 96×96 raw RGB on standard output. `format_name` is the probe's container: where its
// seek does not land at or before `at`, the grab seeks a lead early and drops the frames before.
std::vector<std::string> color_sample_args(const std::string& path, double at,
                                           const std::optional<std::string>& format_name);

// One 96×96 frame at each of the first 8 samples whose file exists and whose time is finite;
// samples that give no frame are passed over. `invalid_request` "อ่านภาพจากคลิปไม่ได้" when none
// gave one; `ffmpeg_missing` when there is no ffmpeg. Blocks.
core::Result<ColorSampleReply> media_color_sample(const std::vector<ColorSampleAt>& samples);

}  // namespace zorvik::render
