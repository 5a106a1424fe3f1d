// The colour look of a reference clip: the render's colour statistics of the whole colour stack
// (brightness, saturation, contrast, warmth and the nearest grade), as the reply's record.
#pragma once

#include "core/record.hpp"
#include "reference/frames/frame_stacks.hpp"
#include "reference/measure.hpp"

#include <string>

namespace zorvik::reference {

struct LookStats {
  double brightness = 0;
  double saturation = 0;
  double contrast = 0;
  double warmth = 0;
  std::string grade = "original";  // "vivid", "warm", "cinematic" or "original"
  Confidence confidence = Confidence::low;
  // brightness, saturation, contrast, warmth, grade, confidence
  static const core::record::Table& fields();
};

LookStats look_of(const RgbFrames& rgb);

}  // namespace zorvik::reference
