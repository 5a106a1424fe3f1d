/*
 * Builds a time-stamped PNG path in the source picture's own folder, so two results for one
 * picture share a name only when made within the same millisecond.
 */
#include "animation/cutout/cutout_files.hpp"

#include "core/clock.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

namespace zorvik::animation {

std::filesystem::path cutout_sibling(const std::filesystem::path& picture,
                                     std::string_view fallback, std::string_view infix) {
  std::string stem = core::utf8_lossy(picture.stem().string());
  if (stem.empty()) {
    stem = fallback;
  }
  return picture.parent_path() / fmt::format("{}{}{}.png", stem, infix, core::unix_millis_now());
}

}  // namespace zorvik::animation
