// The burnt-in caption band of a reference clip, found on the colour stack: rows crossed by many
// sharp light-dark edges whose content changes from frame to frame (a logo that never changes
// scores low), then the band's place, line height, font size and colours, and whether the
// lettering stands in a box, carries a stroke or neither.
#pragma once

#include "core/record.hpp"
#include "reference/frames/frame_stacks.hpp"
#include "reference/measure.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zorvik::reference {

struct CaptionStats {
  bool found = false;
  double center_y = 0;
  std::string position = "bottom";  // "top", "middle" or "bottom"
  double band_top = 0;
  double band_bottom = 0;
  double line_height = 0;
  std::uint32_t size = 0;
  std::string text_color;
  std::string outline = "none";  // "box", "stroke", "none" or "unknown"
  std::optional<std::string> outline_color;
  std::optional<std::string> box_color;
  double coverage = 0;
  Confidence confidence = Confidence::low;
  // found, centerY, position, bandTop, bandBottom, lineHeight, size, textColor, outline,
  // outlineColor, boxColor, coverage, confidence; colours none as null
  static const core::record::Table& fields();
};

// The colour most samples sit near: the fullest bin of 8 levels per channel (ties to the
// smallest key, R first), averaged with the bins next to it; none for no samples.
std::optional<Rgb> dominant_color(std::span<const Rgb> samples);

// `source_width` and `source_height` are the clip's own size (at least 1), for the font size.
CaptionStats detect_caption_band(const RgbFrames& rgb, std::uint32_t source_width,
                                 std::uint32_t source_height);

}  // namespace zorvik::reference
