// The picture half of the reference analysis in one call: the caption band first (its rows are
// left out of the cut detector, so changing captions over a still picture are no cuts), then
// cuts and shots, shot looks, zooms, the palette and the colour look.
#pragma once

#include "reference/cuts/shot_cuts.hpp"
#include "reference/cuts/zoom_detection.hpp"
#include "reference/frames/caption_band.hpp"
#include "reference/frames/frame_stacks.hpp"
#include "reference/frames/look_stats.hpp"
#include "reference/frames/palette.hpp"

#include <cstdint>
#include <vector>

namespace zorvik::reference {

struct FrameAnalysis {
  CutStats cuts;
  BrollStats broll;
  ZoomStats zoom;
  std::vector<PaletteEntry> palette;
  LookStats look;
  CaptionStats caption;
};

// One flag per gray row: the caption band widened by 0.02 of the height each way, or none.
std::vector<bool> caption_row_mask(const CaptionStats& caption, std::uint32_t gray_height);

// `duration` is the analysed length in seconds; the source size is the clip's (each at least 1).
FrameAnalysis analyze_reference_frames(const GrayFrames& gray, const RgbFrames& rgb,
                                       double duration, std::uint32_t source_width,
                                       std::uint32_t source_height);

}  // namespace zorvik::reference
