// Captions, hook cards and keyword pop-ups reach the render as PNG pictures the page drew. Each
// of the three kinds becomes one input of the composition: a folder of pictures of the output
// size and a concat list that shows each for its time span and a transparent picture in the gaps.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "render/edl_names.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

// Builds the layer of `items` (overlays of one kind, in list order) in `work_dir`/`folder`:
// "blank.png", a positioned copy "cue_<5 digits>.png" of every picture that is not already a
// full-size PNG without a place, and the list "captions.ffconcat", whose path it answers.
// Pictures with broken times are left out. Failures: `io` "สร้างโฟลเดอร์ซับไตเติล" and
// "เขียนรายการซับไตเติล", and the runner's errors (`ffmpeg_missing`, `ffmpeg_failed`,
// `cancelled`). `project_dir` resolves relative picture paths.
core::Result<std::filesystem::path> image_layer_pass(const std::vector<const Overlay*>& items,
                                                     const std::filesystem::path& project_dir,
                                                     const std::filesystem::path& work_dir,
                                                     std::string_view folder, std::uint32_t width,
                                                     std::uint32_t height,
                                                     const core::CancelFlag& cancel);

// The arguments after `ffmpeg_base_args` that draw `image` (scaled to the overlay's w and h when
// given) onto a transparent width×height canvas at its x, y.
std::vector<std::string> cue_position_args(const std::filesystem::path& image,
                                           const std::filesystem::path& cue, const Overlay& overlay,
                                           std::uint32_t width, std::uint32_t height);

// Whether the file is a PNG of exactly width×height (read from its header).
bool is_full_frame_png(const std::filesystem::path& file, std::uint32_t width,
                       std::uint32_t height);

// One entry of a layer's list: a picture and its span in output seconds.
struct LayerEntry {
  std::filesystem::path path;
  double start = 0;
  double end = 0;
};

// The list text: broken spans dropped, the rest sorted by start and cut so none overlaps the
// next, gaps filled with `blank`, and the blank picture last for 0.04 s and once more.
std::string image_layer_list_text(std::vector<LayerEntry> entries,
                                  const std::filesystem::path& blank);

}  // namespace zorvik::render
