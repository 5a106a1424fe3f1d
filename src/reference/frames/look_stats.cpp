/*
 * Passes the whole colour stack to the shared colour statistics in one call and copies the result
 * into the reply's record. No second pass over the pixels is made here.
 */
#include "reference/frames/look_stats.hpp"

#include "media/frame_color_stats.hpp"

namespace zorvik::reference {

const core::record::Table& LookStats::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LookStats::brightness>("brightness"),
      record::written<&LookStats::saturation>("saturation"),
      record::written<&LookStats::contrast>("contrast"),
      record::written<&LookStats::warmth>("warmth"),
      record::written<&LookStats::grade>("grade"),
      record::written<&LookStats::confidence>("confidence"),
  };
  // Returned by reference, so the table has to be static to outlive the call.
  static constexpr record::Table kTable{"LookStats", kFields};
  return kTable;
}

LookStats look_of(const RgbFrames& rgb) {
  const media::FrameColorStats stats = media::frame_color_stats(
      media::RawFrames{.bytes = rgb.data, .width = rgb.width, .height = rgb.height});
  // Confidence has two outcomes here: medium when the statistics are marked strong, low otherwise;
  // look_of never gives high.
  return LookStats{.brightness = stats.brightness,
                   .saturation = stats.saturation,
                   .contrast = stats.contrast,
                   .warmth = stats.warmth,
                   .grade = stats.preset,
                   .confidence = stats.strong ? Confidence::medium : Confidence::low};
}

}  // namespace zorvik::reference
