// The palette of a reference clip: at most six dominant colours of the colour stack with the share
// of the picture each covers, by a median cut of sampled pixels, two rounds of k-means and a merge
// of colours that lie close together.
#pragma once

#include "core/record.hpp"
#include "reference/frames/frame_stacks.hpp"

#include <string>
#include <vector>

namespace zorvik::reference {

struct PaletteEntry {
  std::string hex;
  double share = 0;  // two decimals
  // hex, share
  static const core::record::Table& fields();
};

// Largest share first; empty for a stack without pixels.
std::vector<PaletteEntry> extract_palette(const RgbFrames& rgb);

}  // namespace zorvik::reference
