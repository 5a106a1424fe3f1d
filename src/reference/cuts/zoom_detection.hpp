// Zoom moves of a reference clip: pairs of gray frames about 0.3 s apart where the later frame
// matches the earlier one scaled about the centre much better than unscaled. Pairs across a cut
// are skipped, and detections less than a second apart count once.
#pragma once

#include "core/record.hpp"
#include "reference/frames/frame_stacks.hpp"
#include "reference/measure.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace zorvik::reference {

struct ZoomStats {
  std::uint64_t events = 0;
  double per_min = 0;
  bool present = false;
  Confidence confidence = Confidence::low;
  // events, perMin, present, confidence
  static const core::record::Table& fields();
};

// The mean absolute difference, over the central 70 % of the frame, between `b` and `a` scaled
// by `scale` about the frame centre (bilinear); 0 for an empty window.
double zoom_difference(const std::uint8_t* a, const std::uint8_t* b, std::size_t width,
                       std::size_t height, double scale);

ZoomStats detect_zooms(const GrayFrames& gray, std::span<const std::size_t> cuts, double duration);

}  // namespace zorvik::reference
