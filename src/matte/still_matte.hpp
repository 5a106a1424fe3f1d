// One still picture matted on the processor (the photo cut-out of an animation): the model the
// processor runs, fetched when it is not there yet, and a few passes of it over the one frame.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::matte {

struct StillModel {
  std::filesystem::path path;
  bool fp16 = false;
};

// The processor's model record: its file, downloaded (verified) when it is not installed, with
// `on_fraction` told the share received, and whether the file holds half-precision weights.
core::Result<StillModel> still_matte_model(const std::function<void(double fraction)>& on_fraction,
                                           const core::CancelFlag& cancel);

// `passes` passes of the model over `frame` (width×height RGB, 3 bytes a pixel) at the downsample
// `ratio`, each carrying the states of the pass before; the RGBA of the last (the alpha the
// matte). Runs on the calling thread.
std::expected<std::vector<std::uint8_t>, std::string> matte_still_rgba(const StillModel& model,
                                                                       std::string_view frame,
                                                                       std::uint32_t width,
                                                                       std::uint32_t height,
                                                                       float ratio, int passes);

}  // namespace zorvik::matte
