// A channel's mascot picture brought into its brand kit and, on request, freed of a flat
// background by a flood fill from its border (no model), written as a new PNG beside it.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <span>
#include <string>
#include <string_view>

namespace zorvik::animation {

struct MascotPictureReply {
  std::string path;          // the picture to use from now on
  bool transparent = false;  // whether it has transparency
  double cleared = 0;        // the share of pixels the removal cleared; 0 when none was removed
  static const core::record::Table& fields();
};

// At least one pixel, and at least 2% of them with alpha below 200.
bool has_transparency(std::span<const std::uint8_t> rgba);

core::Result<MascotPictureReply> animation_mascot_picture(std::string_view channel_id,
                                                          std::string_view src, bool clear);

}  // namespace zorvik::animation
