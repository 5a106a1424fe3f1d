// The picture handling of the mascot picture and the photo cut-out: the size a picture is
// decoded at, the ffmpeg lists that decode a picture to raw pixels and write raw RGBA as a PNG,
// and the pixel work on RGBA buffers (4 bytes a pixel, straight alpha, rows top to bottom).
// Apart from `write_rgba_png`, everything works on its arguments alone.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "media/ffmpeg_input.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::animation {

using Rgba = std::vector<std::uint8_t>;

// x0, y0 inside; x1, y1 one past the last column and row.
struct CropBox {
  std::uint32_t x0 = 0;
  std::uint32_t y0 = 0;
  std::uint32_t x1 = 0;
  std::uint32_t y1 = 0;
  bool operator==(const CropBox&) const = default;
};

struct WorkSize {
  std::uint32_t width = 2;
  std::uint32_t height = 2;
  bool operator==(const WorkSize&) const = default;
};

// w × h scaled so the long side is at most `cap`, each side rounded, halved, at least 1, doubled.
WorkSize working_size(std::uint32_t w, std::uint32_t h, std::uint32_t cap);

// One frame of `picture` at W × H as rgb24 (cut-out) or rgba (mascot) on standard output.
std::vector<std::string> cutout_decode_args(const std::filesystem::path& picture, WorkSize size);
std::vector<std::string> mascot_decode_args(const media::InputFile& picture, WorkSize size);
// The raw rgba file at W × H as the PNG `png`.
std::vector<std::string> rgba_to_png_args(const std::filesystem::path& raw, WorkSize size,
                                          const std::filesystem::path& png);

// The ending of the raw pixels' file: a shape the start-up sweep knows, so that a writer killed
// between the two steps leaves nothing for good.
inline constexpr std::string_view kRawPixelsSuffix = "part.rgba";

// Writes `rgba` as the PNG `target` (".png") through ffmpeg: the raw pixels to a file of this
// call's own beside it, ffmpeg to another, renamed over the target. `io` failures carry
// `context`; ffmpeg's as `run_ffmpeg` words them with `step`.
core::Status write_rgba_png(std::span<const std::uint8_t> rgba, WorkSize size,
                            const std::filesystem::path& target, std::string_view step,
                            std::string_view context, const core::CancelFlag& cancel);

// Alphas below 48 become 0; answers the share of pixels whose alpha is above 128.
double alpha_cleanup_coverage(Rgba& rgba);

// The box of the pixels whose alpha is not 0; none when there is none.
std::optional<CropBox> alpha_bounding_box(std::span<const std::uint8_t> rgba, std::uint32_t w,
                                          std::uint32_t h);

// The opaque (alpha above 128) widths of rows `first`..`last` below `bottom`, columns x0..x1-1.
std::vector<std::uint32_t> opaque_row_widths(std::span<const std::uint8_t> rgba, std::uint32_t w,
                                             std::uint32_t first, std::uint32_t last,
                                             std::uint32_t bottom, std::uint32_t x0,
                                             std::uint32_t x1);

// The box narrowed to the head and shoulders: cut a little below the first row that is much
// wider than the head, centred on the opaque pixels above it.
CropBox frame_head_and_shoulders(std::span<const std::uint8_t> rgba, std::uint32_t w, CropBox box);

Rgba crop_rgba(std::span<const std::uint8_t> rgba, std::uint32_t w, CropBox box);

// The last 16% of rows fade to transparent.
void fade_bottom_alpha(Rgba& rgba, std::uint32_t width, std::uint32_t height);

std::uint32_t colour_distance(const std::uint8_t* p, const std::uint8_t* q);

// Clears a flat background by a flood fill from the border; answers the share and the count of
// pixels it made transparent.
std::pair<double, std::uint64_t> clear_flat_background(Rgba& rgba, std::uint32_t w,
                                                       std::uint32_t h);

}  // namespace zorvik::animation
