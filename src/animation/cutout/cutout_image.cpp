/*
 * Turns pictures into raw pixels and back through ffmpeg, and edits the alpha of the buffers in
 * between. A photo's matte is cleaned, boxed, framed, cropped and faded, in that order; a mascot
 * picture only has its flat background flooded away. The buffers don't carry their dimensions, so
 * the caller must pass the width and height the pixels were decoded at: the loops index by them
 * without checking the length. Colour bytes stay as they are, since the edits write alpha alone.
 */
#include "animation/cutout/cutout_image.hpp"

#include "core/atomic_file.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/tool_location.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace zorvik::animation {
namespace fs = std::filesystem;
namespace {

// Compared strictly: alpha 129 is opaque, 128 is not.
constexpr std::uint8_t kOpaqueAbove = 128;

// Clamping comes before the cast because converting a double outside the integer's range is
// undefined. A side of 1001 at scale 0.5 gives 500.5, rounded to 501, halved to 250 and doubled to
// 500; a side that shrinks to 0 or 1 comes out as 2.
std::uint32_t scaled_even_side(std::uint32_t side, double scale) {
  const double rounded = std::round(static_cast<double>(side) * scale);
  const double clamped = std::clamp(rounded, 0.0, static_cast<double>(UINT32_MAX));
  const auto half = static_cast<std::uint32_t>(clamped) / 2;
  return (half == 0 ? 1 : half) * 2;
}

std::vector<std::string> decode_args(const media::InputFile& picture, WorkSize size,
                                     std::string_view format) {
  auto args = media::ffmpeg_base_args();
  const auto door = media::media_input(picture);
  args.insert(args.end(), door.begin(), door.end());
  // These follow the input because ffmpeg applies options to the next file named, here the output
  // pipe. The filter converts the pixels to `format` and `-pix_fmt` repeats it for the raw stream,
  // which has no header: the reader must already know the size and format.
  args.insert(args.end(),
              {"-frames:v", "1", "-vf",
               fmt::format("scale={}:{}:flags=bicubic,format={}", size.width, size.height, format),
               "-f", "rawvideo", "-pix_fmt", std::string(format), "pipe:1"});
  return args;
}

// Opaque extent of row `y` over columns x0..x1-1: (first, one past the last), or none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> opaque_span(
    std::span<const std::uint8_t> rgba, std::uint32_t w, std::uint32_t y, std::uint32_t x0,
    std::uint32_t x1) {
  // Only the outermost opaque pixels matter, so gaps between them count towards the width: opaque
  // pixels at columns 3 and 9 alone give (3, 10), a width of 7.
  std::optional<std::uint32_t> lo;
  std::uint32_t hi = 0;
  for (std::uint32_t x = x0; x < x1; ++x) {
    if (rgba[(std::size_t{y} * w + x) * 4 + 3] > kOpaqueAbove) {
      if (!lo) {
        lo = x;
      }
      hi = x + 1;
    }
  }
  if (!lo) {
    return std::nullopt;
  }
  return std::pair{*lo, hi};
}

}  // namespace

// Shrinks but never enlarges: 4000 × 3000 with a cap of 1024 has scale 0.256 and becomes 1024 ×
// 768, while 300 × 201 keeps scale 1 and becomes 300 × 200. The sides are rounded separately, so
// the proportions can shift by a pixel or so.
WorkSize working_size(std::uint32_t w, std::uint32_t h, std::uint32_t cap) {
  const std::uint32_t longest = std::max(w, h);
  const double scale = longest > cap ? static_cast<double>(cap) / longest : 1.0;
  return {scaled_even_side(w, scale), scaled_even_side(h, scale)};
}

std::vector<std::string> cutout_decode_args(const fs::path& picture, WorkSize size) {
  return decode_args(picture, size, "rgb24");
}

std::vector<std::string> mascot_decode_args(const media::InputFile& picture, WorkSize size) {
  return decode_args(picture, size, "rgba");
}

std::vector<std::string> rgba_to_png_args(const fs::path& raw, WorkSize size, const fs::path& png) {
  auto args = media::ffmpeg_base_args();
  // Raw pixels don't describe themselves, so format and size must stand before the input they
  // apply to. The second `-pix_fmt`, after the input, belongs to the PNG.
  args.insert(args.end(),
              {"-pix_fmt", "rgba", "-s", fmt::format("{}x{}", size.width, size.height)});
  const auto door = media::own_input(raw, media::OwnFormat::rawvideo);
  args.insert(args.end(), door.begin(), door.end());
  args.insert(args.end(), {"-frames:v", "1", "-c:v", "png", "-pix_fmt", "rgba", "-update", "1",
                           "-f", "image2", media::ffmpeg_file_arg(png)});
  return args;
}

core::Status write_rgba_png(std::span<const std::uint8_t> rgba, WorkSize size,
                            const fs::path& target, std::string_view step, std::string_view context,
                            const core::CancelFlag& cancel) {
  // Both files are this call's own, so calls for one target never share them.
  auto raw =
      core::TempOutput::create(target, kRawPixelsSuffix, core::TempNaming::per_process, 0600);
  if (!raw) {
    return std::unexpected(core::app_error_io(context, raw.error()));
  }
  const std::string_view bytes(reinterpret_cast<const char*>(rgba.data()), rgba.size());
  if (auto written = core::write_file_replace(raw->path(), bytes, 0600); !written) {
    return std::unexpected(core::app_error_io(context, written.error().error));
  }
  auto part = core::TempOutput::create(target, "part.png", core::TempNaming::per_process, 0644);
  if (!part) {
    return std::unexpected(core::app_error_io(context, part.error()));
  }
  const auto ffmpeg = TRY(media::ffmpeg_path());
  media::FfmpegRun run;
  run.program = ffmpeg;
  run.args = rgba_to_png_args(raw->path(), size, part->path());
  run.step = std::string(step);
  run.cancel = cancel;
  auto ran = media::run_ffmpeg(run);
  // The raw file goes before the result is examined, so a failed or cancelled run drops it as
  // well.
  raw->remove();
  TRY(ran);
  // The target is replaced only once ffmpeg has succeeded; until then an earlier file at that path
  // stays whole.
  if (const auto error = part->commit()) {
    return std::unexpected(core::app_error_io(context, error));
  }
  return {};
}

// Alphas from 48 to 128 are kept as soft edges but not counted. Alphas 10, 100, 200 and 255 become
// 0, 100, 200 and 255, and the answer is 2 / 4 = 0.5. An empty buffer answers 0 instead of
// dividing by zero.
double alpha_cleanup_coverage(Rgba& rgba) {
  const std::size_t pixels = rgba.size() / 4;
  if (pixels == 0) {
    return 0;
  }
  std::size_t opaque = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    auto& alpha = rgba[i * 4 + 3];
    if (alpha < 48) {
      alpha = 0;
    } else if (alpha > kOpaqueAbove) {
      ++opaque;
    }
  }
  return static_cast<double>(opaque) / static_cast<double>(pixels);
}

// A single pixel of alpha 1 is enough to stretch the box, which is why the photo path runs
// `alpha_cleanup_coverage` first. The `+ 1` on the far edges keeps them exclusive.
std::optional<CropBox> alpha_bounding_box(std::span<const std::uint8_t> rgba, std::uint32_t w,
                                          std::uint32_t h) {
  std::optional<CropBox> box;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      if (rgba[(std::size_t{y} * w + x) * 4 + 3] == 0) {
        continue;
      }
      if (!box) {
        box = CropBox{x, y, x + 1, y + 1};
      } else {
        box->x0 = std::min(box->x0, x);
        box->y0 = std::min(box->y0, y);
        box->x1 = std::max(box->x1, x + 1);
        box->y1 = std::max(box->y1, y + 1);
      }
    }
  }
  return box;
}

std::vector<std::uint32_t> opaque_row_widths(std::span<const std::uint8_t> rgba, std::uint32_t w,
                                             std::uint32_t first, std::uint32_t last,
                                             std::uint32_t bottom, std::uint32_t x0,
                                             std::uint32_t x1) {
  std::vector<std::uint32_t> widths;
  // `last` is included while `bottom` is not. Rows without an opaque pixel add nothing, so the
  // list may be shorter than the range and blank rows don't pull the median down.
  for (std::uint32_t y = first; y <= last && y < bottom; ++y) {
    if (const auto span = opaque_span(rgba, w, y, x0, x1)) {
      widths.push_back(span->second - span->first);
    }
  }
  return widths;
}

// Takes the head's width from the top of the figure and measures the rest in units of it. For a
// box 1000 rows high starting at row 0, rows 40 to 140 are sampled; with a median width of 200,
// the shoulder is the first row after 160 wider than 340, the cut lies 90 rows below it, and the
// sides reach 190 columns either way from the centre. When a step finds nothing to measure, the
// box comes back unchanged.
CropBox frame_head_and_shoulders(std::span<const std::uint8_t> rgba, std::uint32_t w, CropBox box) {
  if (box.y1 <= box.y0) {
    return box;
  }
  const std::uint32_t hb = box.y1 - box.y0;
  const std::uint32_t first = box.y0 + hb * 4 / 100;
  const std::uint32_t last = box.y0 + std::max<std::uint32_t>(1, hb * 14 / 100);
  auto widths = opaque_row_widths(rgba, w, first, last, box.y1, box.x0, box.x1);
  if (widths.empty()) {
    return box;
  }
  // The median ignores a few odd rows, such as a tuft of hair; with an even count it takes the
  // upper of the two middle widths.
  std::ranges::sort(widths);
  const std::uint32_t head = widths[widths.size() / 2];
  if (head == 0) {
    return box;
  }
  const double u = head;
  std::optional<std::uint32_t> shoulder;
  for (std::uint32_t j = box.y0; j < box.y1; ++j) {
    // Rows within 0.8 head widths of the top are passed over, so a wide part of the head itself
    // isn't taken for the shoulder.
    if (static_cast<double>(j - box.y0) <= 0.8 * u) {
      continue;
    }
    const auto span = opaque_span(rgba, w, j, box.x0, box.x1);
    const std::uint32_t width = span ? span->second - span->first : 0;
    if (static_cast<double>(width) > 1.7 * u) {
      shoulder = j;
      break;
    }
  }
  if (!shoulder) {
    return box;
  }
  const auto below = static_cast<std::uint32_t>(std::floor(std::max(0.0, 0.45 * u)));
  const std::uint32_t bottom = std::min<std::uint64_t>(box.y1, std::uint64_t{*shoulder} + below);
  // The mean column of the opaque pixels above the shoulder, so the crop follows the head even
  // when the body leans to one side. The sums are 64-bit because column numbers added over a large
  // picture can exceed 32 bits.
  std::uint64_t sum = 0;
  std::uint64_t count = 0;
  for (std::uint32_t y = box.y0; y < *shoulder; ++y) {
    for (std::uint32_t x = box.x0; x < box.x1; ++x) {
      if (rgba[(std::size_t{y} * w + x) * 4 + 3] > kOpaqueAbove) {
        sum += x;
        ++count;
      }
    }
  }
  const std::uint32_t centre =
      count > 0 ? static_cast<std::uint32_t>(sum / count) : (box.x0 + box.x1) / 2;
  const auto half = static_cast<std::uint32_t>(std::floor(std::max(0.0, 0.95 * u)));
  // Unsigned subtraction would wrap when the head is near the left edge: centre 50 with half 190
  // must give 0. The result is then held inside the original box.
  const std::uint32_t left = centre > half ? centre - half : 0;
  return CropBox{
      std::max(box.x0, left), box.y0,
      static_cast<std::uint32_t>(std::min<std::uint64_t>(box.x1, std::uint64_t{centre} + half)),
      bottom};
}

// The box must lie inside the picture with its far edges not before its near ones; otherwise the
// unsigned differences wrap or the row pointer leaves the buffer.
Rgba crop_rgba(std::span<const std::uint8_t> rgba, std::uint32_t w, CropBox box) {
  const std::size_t row_bytes = std::size_t{box.x1 - box.x0} * 4;
  Rgba out;
  out.reserve(row_bytes * (box.y1 - box.y0));
  for (std::uint32_t y = box.y0; y < box.y1; ++y) {
    const auto* row = rgba.data() + (std::size_t{y} * w + box.x0) * 4;
    out.insert(out.end(), row, row + row_bytes);
  }
  return out;
}

void fade_bottom_alpha(Rgba& rgba, std::uint32_t width, std::uint32_t height) {
  const double rows = std::round(static_cast<double>(height) * 0.16);
  const auto n = static_cast<std::uint32_t>(std::clamp(rows, 0.0, static_cast<double>(UINT32_MAX)));
  if (n == 0) {
    return;
  }
  for (std::uint32_t r = height > n ? height - n : 0; r < height; ++r) {
    // For 100 rows, n is 16: row 84 keeps 15/16 of its alpha and row 99 keeps none. Scaling the
    // existing alpha leaves transparent pixels transparent. Below 4 rows n rounds to 0 and nothing
    // fades.
    const double keep = static_cast<double>(height - 1 - r) / n;
    for (std::uint32_t x = 0; x < width; ++x) {
      auto& alpha = rgba[(std::size_t{r} * width + x) * 4 + 3];
      alpha = static_cast<std::uint8_t>(std::clamp(std::round(alpha * keep), 0.0, 255.0));
    }
  }
}

// Sum of the red, green and blue differences, 0 to 765. The bytes are promoted to int before
// subtracting, so a negative difference is handled by `abs`.
std::uint32_t colour_distance(const std::uint8_t* p, const std::uint8_t* q) {
  return static_cast<std::uint32_t>(std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) +
                                    std::abs(p[2] - q[2]));
}

std::pair<double, std::uint64_t> clear_flat_background(Rgba& rgba, std::uint32_t w,
                                                       std::uint32_t h) {
  if (w < 3 || h < 3) {
    return {0, 0};
  }
  // Each corner is listed twice, which gives it two votes for the background colour; the fill
  // itself skips the repeat through `visited`.
  std::vector<std::size_t> seeds;
  seeds.reserve(2 * (std::size_t{w} + h));
  for (std::uint32_t x = 0; x < w; ++x) {
    seeds.push_back(x);
    seeds.push_back(std::size_t{h - 1} * w + x);
  }
  for (std::uint32_t y = 0; y < h; ++y) {
    seeds.push_back(std::size_t{y} * w);
    seeds.push_back(std::size_t{y} * w + w - 1);
  }
  // The most common border colour, with the low bits of each channel dropped.
  std::vector<std::array<std::uint8_t, 3>> colours;
  colours.reserve(seeds.size());
  for (const auto index : seeds) {
    const auto* px = &rgba[index * 4];
    colours.push_back({static_cast<std::uint8_t>(px[0] & 0xF8),
                       static_cast<std::uint8_t>(px[1] & 0xF8),
                       static_cast<std::uint8_t>(px[2] & 0xF8)});
  }
  // Sorting puts equal colours side by side, so one pass over the runs finds the longest. On a tie
  // the colour that sorts first wins.
  std::ranges::sort(colours);
  std::array<std::uint8_t, 3> background = colours.front();
  std::size_t best = 0;
  for (std::size_t i = 0; i < colours.size();) {
    std::size_t j = i;
    while (j < colours.size() && colours[j] == colours[i]) {
      ++j;
    }
    if (j - i > best) {
      best = j - i;
      background = colours[i];
    }
    i = j;
  }
  // Moves each channel to the middle of its group of eight: values 200 to 207 were all reduced to
  // 200 and are now represented by 204.
  for (auto& channel : background) {
    channel = static_cast<std::uint8_t>(std::min(255, channel + 4));
  }

  std::vector<std::uint8_t> visited(std::size_t{w} * h, 0);
  std::vector<std::size_t> stack(seeds.rbegin(), seeds.rend());
  std::uint64_t cleared = 0;
  while (!stack.empty()) {
    const std::size_t index = stack.back();
    stack.pop_back();
    // A pixel can be pushed by several neighbours before it is popped, so the check belongs here;
    // without it pixels would be handled again and the fill would not end.
    if (visited[index] != 0) {
      continue;
    }
    visited[index] = 1;
    auto* px = &rgba[index * 4];
    bool spread = false;
    // Pixels that were already transparent let the fill through but aren't counted as cleared.
    if (px[3] == 0) {
      spread = true;
    } else {
      // Measured against the border colour, not the neighbouring pixel, so a slow gradient can't
      // lead the fill ever further away. With background 204, 204, 204, a pixel 230, 220, 200 is
      // 46 away and is cleared; 240, 230, 220 is 78 away, has its alpha limited to 128 and stops
      // the fill there as a soft edge.
      const std::uint32_t distance = colour_distance(px, background.data());
      if (distance <= 48) {
        px[3] = 0;
        ++cleared;
        spread = true;
      } else if (distance <= 96) {
        px[3] = std::min<std::uint8_t>(px[3], 128);
      }
    }
    if (!spread) {
      continue;
    }
    // The column tests keep the fill from running off one row's end into the next row, which is
    // adjacent in the buffer.
    const std::size_t x = index % w;
    const std::size_t y = index / w;
    if (x > 0) {
      stack.push_back(index - 1);
    }
    if (x + 1 < w) {
      stack.push_back(index + 1);
    }
    if (y > 0) {
      stack.push_back(index - w);
    }
    if (y + 1 < h) {
      stack.push_back(index + w);
    }
  }
  return {static_cast<double>(cleared) / (static_cast<double>(w) * h), cleared};
}

}  // namespace zorvik::animation
