// The colour of video frames: the mean brightness, contrast, saturation and warmth of raw RGB
// frames with the nearest colour preset (also read by the reference-clip analysis), and
// `media_color_sample`, which grabs one small frame at each of a few points of a finished edit
// and answers their statistics together, for the page's automatic colour correction.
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

// A read-only view of raw frames, `width`×`height` pixels of R, G, B bytes each, one after
// another.
struct RawFrames {
  std::string_view bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Whole frames only; 0 for an empty frame size.
  std::size_t count() const;
  // Frame `i` (below `count()`).
  std::string_view frame(std::size_t i) const;
};

struct FrameColorStats {
  std::string preset;     // "vivid", "warm", "cinematic" or "original"
  double brightness = 0;  // mean luma, 0..255
  double saturation = 0;  // 0..1
  double contrast = 0;    // standard deviation of luma
  double warmth = 0;      // mean of R − B
  bool strong = false;    // a strongly vivid picture
};

// Over every second pixel of every frame; numbers rounded to two decimals.
FrameColorStats frame_color_stats(const RawFrames& frames);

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
