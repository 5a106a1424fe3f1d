#include "animation/cutout/cutout_files.hpp"

#include "core/clock.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <atomic>

namespace zorvik::animation {
namespace {

std::atomic<std::uint64_t> g_animation_job_counter{0};

}  // namespace

std::filesystem::path cutout_sibling(const std::filesystem::path& picture,
                                     std::string_view fallback, std::string_view infix) {
  std::string stem = core::utf8_lossy(picture.stem().string());
  if (stem.empty()) {
    stem = fallback;
  }
  return picture.parent_path() / fmt::format("{}{}{}.png", stem, infix, core::unix_millis_now());
}

std::string new_animation_job_id() {
  return fmt::format("anim-{}-{}", core::unix_millis_now(),
                     g_animation_job_counter.fetch_add(1) + 1);
}

}  // namespace zorvik::animation
