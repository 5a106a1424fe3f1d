/*
 * Chains the picture measures so that each result feeds a later one. The caption band becomes a
 * row mask, the mask goes into the frame differences, and the cuts picked from those serve both
 * the shot statistics and the zoom detector. Shot looks, palette and look read the colour stack.
 */
#include "reference/frames/frame_analysis.hpp"

#include <algorithm>
#include <cmath>

namespace zorvik::reference {

std::vector<bool> caption_row_mask(const CaptionStats& caption, std::uint32_t gray_height) {
  std::vector<bool> mask(gray_height, false);
  if (!caption.found) {
    return mask;
  }
  const double height = gray_height;
  // Floor and ceil keep partly covered rows inside: a band of 0.80 to 0.90 on 64 rows gives
  // floor(49.92) = 49 and ceil(58.88) = 59, so rows 49 to 58 are flagged.
  const double from = std::floor(std::max(caption.band_top - 0.02, 0.0) * height);
  const double to = std::ceil(std::min(caption.band_bottom + 0.02, 1.0) * height);
  for (std::uint32_t y = 0; y < gray_height; ++y) {
    const double row = y;
    mask[y] = from <= row && row < to;
  }
  return mask;
}

FrameAnalysis analyze_reference_frames(const GrayFrames& gray, const RgbFrames& rgb,
                                       double duration, std::uint32_t source_width,
                                       std::uint32_t source_height) {
  FrameAnalysis analysis;
  analysis.caption = detect_caption_band(rgb, source_width, source_height);
  const std::vector<bool> mask = caption_row_mask(analysis.caption, gray.height);
  const auto differences = frame_differences(gray, mask);
  const auto cuts = pick_cuts(differences, gray.fps);
  ShotStats shots = shot_stats(cuts, gray.fps, duration);
  analysis.cuts = std::move(shots.stats);
  analysis.broll = shot_looks(rgb, shots.cut_times, duration);
  analysis.zoom = detect_zooms(gray, cuts, duration);
  analysis.palette = extract_palette(rgb);
  analysis.look = look_of(rgb);
  return analysis;
}

}  // namespace zorvik::reference
