/*
 * Turns the colour settings of an output into ffmpeg filter chains. prepare_colour first has
 * build_look_cube write the look, from a user's file or a built-in formula, as a cube file in the
 * work folder, and then has color_adjust_chain put that path and the other adjustments into one
 * chain. The built-in looks are functions from a grid colour and its skin weight to a new colour;
 * built_in_look samples them over the whole grid. The cube file must exist before ffmpeg runs a
 * chain that names it.
 */
#include "render/looks.hpp"

#include "core/read_file.hpp"
#include "core/utf8.hpp"
#include "core/write_atomic.hpp"
#include "edl/grade.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/cube_lut.hpp"
#include "render/segment_chains.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <system_error>
#include <vector>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxLookFileBytes = 16ull * 1024 * 1024;
// 33 points per axis make 32 steps and 35,937 entries.
constexpr std::uint32_t kBuiltInSize = 33;

constexpr std::string_view kLookFileMissing = "ไม่พบไฟล์สี: {} (นำเข้าใหม่ที่ ตกแต่ง → สี)";
constexpr std::string_view kLookFileTooLarge = "ไฟล์สีใหญ่เกินไป";
constexpr std::string_view kReadLookContext = "อ่านไฟล์สี";
constexpr std::string_view kWorkFolderContext = "สร้างโฟลเดอร์ชั่วคราว";
constexpr std::string_view kWriteLookContext = "เขียนไฟล์สี";
constexpr std::string_view kUnknownLook = "แผนการตัดต่อไม่ถูกต้อง: ไม่รู้จักโทนสี {}";

// To 4 decimals, halves away from zero; never a negative zero.
double round_adjust(double value) {
  const double rounded = std::round(value * 10000.0) / 10000.0;
  // A tiny negative value rounds to -0.0, which compares equal to 0 and is replaced here; it would
  // otherwise be printed as "-0".
  return rounded == 0 ? 0.0 : rounded;
}

// The look's strength as a fraction; absent or not finite counts as full.
double look_strength(const ColorAdjust& color) {
  if (color.strength && std::isfinite(*color.strength)) {
    return std::clamp(*color.strength, 0.0, 100.0) / 100.0;
  }
  return 1.0;
}

// ---- the built-in looks, per grid colour ----

Rgb operator+(const Rgb& a, const Rgb& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator-(const Rgb& a, const Rgb& b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b};
}
Rgb operator*(const Rgb& a, double k) {
  return {a.r * k, a.g * k, a.b * k};
}
Rgb operator+(const Rgb& a, double k) {
  return {a.r + k, a.g + k, a.b + k};
}

// v²(3 − 2v) − v per channel: an S-curve's push, unclamped.
Rgb s_push(const Rgb& c) {
  // The push is 0 at 0, 0.5 and 1 and about -0.094 at 0.25. Looks that add a share of it gain
  // contrast, and those that subtract it become flatter.
  const auto p = [](double v) { return v * v * (3 - 2 * v) - v; };
  return {p(c.r), p(c.g), p(c.b)};
}

// Scales the distance from grey: 0 gives grey, 1 changes nothing. The luma is kept, because the
// luma weights add up to 1.
Rgb saturate(const Rgb& c, double m) {
  const double y = luma(c);
  return {y + (c.r - y) * m, y + (c.g - y) * m, y + (c.b - y) * m};
}

// Applies the power to the luma and scales the channels by one common factor, so their ratios
// hold. Luma 0.25 with p = 0.5 becomes 0.5, a factor of 2; exponents above 1 darken. Near black
// the division would blow up, so the colour passes unchanged.
Rgb luma_pow(const Rgb& c, double p) {
  const double y = luma(c);
  if (y <= 0.000001) {
    return c;
  }
  return c * (std::pow(y, p) / y);
}

Rgb glow(const Rgb& c, double w) {
  const double nw = 1 - w;
  const Rgb c1 = luma_pow(c, 0.8771929824561404);
  const Rgb c2 = c1 - s_push(c1) * 0.06;
  const double y2 = luma(c2);
  const Rgb tint{0.004, 0.012, 0.014};
  // Blends towards a softer, slightly tinted version by 0.7 * w and adds a small lift. At w = 0
  // both terms vanish and c3 equals c2, so this step acts on skin tones alone.
  const Rgb c3 = c2 + (((c2 - Rgb{y2, y2, y2}) * 0.86 + y2) + tint - c2) * (0.7 * w) + 0.025 * w;
  const Rgb c4 = saturate(c3, 1 + 0.04 * nw);
  return highlight_shoulder(c4, 0.82);
}

Rgb peach(const Rgb& c, double w) {
  // Lifts black to 0.035 and leaves white at 1.
  const Rgb q = c * 0.965 + 0.035;
  const Rgb c1 = q - s_push(q) * 0.08;
  const Rgb c2 = split_tone(c1, {0.012, -0.004, 0.006}, {0.045, 0.018, -0.02}, 1 - 0.5 * w);
  const Rgb c3 = saturate(c2, 0.94);
  const Rgb c4 = luma_pow(c3, 0.9615384615384615);
  return highlight_shoulder(c4, 0.85);
}

Rgb teal_orange(const Rgb& c, double w) {
  const double nw = 1 - w;
  const Rgb c1 = c + s_push(c) * 0.18;
  const Rgb c2 = split_tone(c1, {-0.09, 0.025, 0.085}, {0.06, 0.015, -0.06}, 0.9 * nw + 0.1);
  // The masks are measured on the incoming colour, not on c2, so the tints just added cannot
  // change which colours are selected.
  const Hsv hsv = rgb_to_hsv(c);
  const double y0 = luma(c);
  // Selects weakly saturated midtones outside skin: fully up to saturation 0.1 and gone by 0.35,
  // rising over luma 0.1 to 0.4 and falling over 0.6 to 0.9.
  const double m = (1 - smoothstep_unit((hsv.s - 0.1) / 0.25)) *
                   (1 - smoothstep_unit((y0 - 0.6) / 0.3)) * smoothstep_unit((y0 - 0.1) / 0.3) * nw;
  // Full within 25 degrees of hue 190 and gone from 60, so the range 130 to 250 never reaches the
  // 0/360 seam and needs no wrapping.
  const double k = (1 - smoothstep_unit((std::abs(hsv.h - 190) - 25) / 35)) * nw;
  const Rgb shifted{c2.r - 0.035 * m - 0.03 * k + 0.012 * w,
                    c2.g + 0.008 * m + 0.01 * k + 0.004 * w,
                    c2.b + 0.03 * m + 0.02 * k - 0.006 * w};
  return saturate(shifted, 1 + 0.06 * nw);
}

Rgb vhs(const Rgb& c, double w) {
  const Rgb c1 = c + s_push(c) * 0.12;
  const Rgb c2 = saturate(c1, 0.74 + 0.1 * w);
  const Rgb c3 = split_tone(c2, {-0.012, 0.02, 0.012}, {0.035, 0.015, -0.03}, 1);
  // Squeezes the range at both ends: 0 becomes 0.07 and 1 becomes 0.92.
  return c3 * 0.85 + 0.07;
}

Rgb night(const Rgb& c, double w) {
  const double y0 = luma(c);
  // The gamma is 1.55 up to luma 0.05 and falls to 1 at 0.6, so dark colours are raised most. The
  // saturation factor below follows it: 1.55 gives 1 / 1.33, about 0.75, and 1 leaves the colour
  // as it was.
  const double g = 1 + 0.55 * (1 - smoothstep_unit((y0 - 0.05) / 0.55));
  const Rgb c1 = luma_pow(c, 1 / g);
  const Rgb c2 = saturate(c1, 1 / (1 + 0.6 * (g - 1)));
  const Rgb c3 = highlight_shoulder(c2, 0.78);
  const Rgb c4 = split_tone(c3, {-0.015, 0, 0.035}, {0, 0, 0}, 1 - w);
  return saturate(c4, 0.94);
}

Rgb moody(const Rgb& c, double w) {
  const Rgb c1 = luma_pow(c, 1.1627906976744187);
  const Rgb c2 = c1 + s_push(c1) * 0.24;
  // Skin keeps more of its colour: the factor goes from 0.62 at w = 0 to 0.88 at w = 1.
  const Rgb c3 = saturate(c2, 0.62 + 0.26 * w);
  const Rgb c4 = split_tone(c3, {-0.03, 0.012, 0.028}, {0.02, 0.01, -0.01}, 1);
  return c4 * 0.925 + 0.035;
}

Rgb golden(const Rgb& c, double w) {
  const Rgb c1 = c + s_push(c) * 0.06;
  // Skin gets 60% of the tint, since it already leans towards the same warm side.
  const Rgb c2 = split_tone(c1, {0.012, 0.004, -0.012}, {0.06, 0.03, -0.055}, 1 - 0.4 * w);
  return saturate(c2, 1.08 - 0.04 * w);
}

Rgb airy(const Rgb& c, double w) {
  const Rgb c1 = luma_pow(c, 0.8695652173913044);
  const Rgb c2 = (c1 - s_push(c1) * 0.14) * 0.97 + 0.03;
  // Subtracting the push softens contrast, and the scale and offset then lift black to 0.03 while
  // white stays at 1.
  const Rgb c3 = split_tone(c2, {-0.01, 0.006, 0.022}, {-0.004, 0.002, 0.01}, 1 - w);
  const Rgb c4 = c3 + Rgb{0.008 * w, 0.002 * w, -0.004 * w};
  return saturate(c4, 0.84 + 0.1 * w);
}

using LookFormula = Rgb (*)(const Rgb&, double);

struct NamedLook {
  std::string_view name;
  LookFormula formula;
};

constexpr NamedLook kLooks[] = {
    {"glow", glow},   {"peach", peach}, {"teal_orange", teal_orange}, {"vhs", vhs},
    {"night", night}, {"moody", moody}, {"golden", golden},           {"airy", airy},
};

// The finite test is needed because clamp hands NaN straight back, and that would end up as text
// in the cube file.
double clamp_unit(double v) {
  return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// The settings hold only a path, so the file may have vanished or changed since it was chosen; it
// is therefore checked and parsed afresh on each call.
core::Result<CubeLut> read_look_file(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) {
    return std::unexpected(core::app_error_new(
        "not_found", fmt::format(fmt::runtime(kLookFileMissing), path.string())));
  }
  if (size > kMaxLookFileBytes) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(kLookFileTooLarge)));
  }
  auto bytes = core::read_file(path, kMaxLookFileBytes, core::LastLink::follow);
  if (!bytes) {
    return std::unexpected(core::app_error_io(kReadLookContext, bytes.error()));
  }
  if (!core::is_valid_utf8(*bytes)) {
    return std::unexpected(core::app_error_io(
        kReadLookContext, std::make_error_code(std::errc::illegal_byte_sequence)));
  }
  auto cube = parse_cube(*bytes);
  if (!cube) {
    return std::unexpected(core::app_error_new("invalid_request", std::move(cube.error())));
  }
  return std::move(*cube);
}

}  // namespace

std::optional<CubeLut> built_in_look(std::string_view name) {
  const auto found = std::ranges::find(kLooks, name, &NamedLook::name);
  if (found == std::end(kLooks)) {
    return std::nullopt;
  }
  CubeLut cube{.size = kBuiltInSize, .entries = {}};
  cube.entries.reserve(static_cast<std::size_t>(kBuiltInSize) * kBuiltInSize * kBuiltInSize);
  const double step = kBuiltInSize - 1;
  // Red has to be the innermost loop: CubeLut stores it fastest, and blend_lut_strength works out
  // each entry's grid colour from that order.
  for (std::uint32_t b = 0; b < kBuiltInSize; ++b) {
    for (std::uint32_t g = 0; g < kBuiltInSize; ++g) {
      for (std::uint32_t r = 0; r < kBuiltInSize; ++r) {
        const Rgb grid{r / step, g / step, b / step};
        // The skin weight is taken from the untouched grid colour, so it does not depend on what
        // the look does.
        const Rgb out = found->formula(grid, skin_weight(grid));
        cube.entries.push_back({clamp_unit(out.r), clamp_unit(out.g), clamp_unit(out.b)});
      }
    }
  }
  return cube;
}

std::string color_adjust_chain(const ColorAdjust& color, const std::optional<fs::path>& lut_path) {
  std::vector<std::string> filters;
  // The settings are percentages around 0: brightness 50 gives 0.075, contrast 50 gives 1.2,
  // saturation -100 gives 0 and lower values stay there. Because of the rounding, neutral settings
  // compare exactly equal to 0 and 1 below and add no filter.
  const double b = round_adjust(color.brightness / 100 * 0.15);
  const double c = round_adjust(1 + color.contrast / 100 * 0.4);
  const double s = round_adjust(std::max(0.0, 1 + color.saturation / 100));
  if (b != 0 || c != 1 || s != 1) {
    filters.push_back(fmt::format("eq=brightness={}:contrast={}:saturation={}", b, c, s));
  }
  // Red and blue move in opposite directions: temperature 100 gives rr=1.12 and bb=0.88, a warmer
  // picture.
  const double f = color.temperature / 100 * 0.12;
  const double rr = round_adjust(1 + f);
  const double bb = round_adjust(1 - f);
  if (rr != 1 || bb != 1) {
    filters.push_back(fmt::format("colorchannelmixer=rr={}:bb={}", rr, bb));
  }
  if (color.film) {
    filters.emplace_back("curves=all='0/0.06 0.25/0.24 0.5/0.5 0.75/0.77 1/0.94'");
  }
  if (lut_path && look_applies(color)) {
    filters.push_back(
        fmt::format("lut3d=file={}:interp=tetrahedral", escape_filter_path(lut_path->string())));
  }
  // Sharpness 50 gives 0.6. The final 0 in the filter is the chroma amount, so only luma is
  // sharpened.
  const double sharpen = round_adjust(std::clamp(color.sharpness, 0.0, 100.0) / 100 * 1.2);
  if (sharpen > 0) {
    filters.push_back(fmt::format("unsharp=5:5:{}:5:5:0", sharpen));
  }
  const bool vhs_extras = vhs_look_applies(color);
  const bool has_strength = color.strength && std::isfinite(*color.strength);
  const double strength = has_strength ? std::clamp(*color.strength, 0.0, 100.0) / 100 : 1.0;
  if (vhs_extras) {
    // The shift follows the strength but stays at least one pixel: 50% gives lround(1.5) = 2, and
    // 10% would round to 0 and is raised to 1.
    const long shift = has_strength ? std::max(1L, std::lround(strength * 3)) : 3L;
    filters.push_back(fmt::format("chromashift=cbh={0}:crh=-{0},gblur=sigma=0.6", shift));
  }
  if (color.vignette) {
    filters.emplace_back("vignette=angle=0.65");
  }
  // The look's own grain scales with its strength, so 50% gives 3 and a very low strength rounds
  // to 0 and adds no noise. The separate grain setting replaces that value with 9 rather than
  // adding to it.
  long grain = 0;
  if (vhs_extras) {
    grain = has_strength ? std::lround(strength * 6) : 6;
  }
  if (color.grain) {
    grain = 9;
  }
  if (grain > 0) {
    filters.push_back(fmt::format("noise=c0s={}:c0f=t+u", grain));
  }
  return fmt::format("{}", fmt::join(filters, ","));
}

core::Result<std::optional<fs::path>> build_look_cube(const ColorAdjust& color,
                                                      const fs::path& work_dir,
                                                      const fs::path& project_dir) {
  if (!look_applies(color)) {
    return std::nullopt;
  }
  CubeLut cube;
  // A user's file takes precedence over a named look. The other branch reads `look` without
  // testing it, so it relies on look_applies having answered true.
  if (color.lut_file) {
    auto read = read_look_file(media::ffmpeg_path_arg(*color.lut_file, project_dir));
    if (!read) {
      return std::unexpected(std::move(read.error()));
    }
    cube = std::move(*read);
  } else {
    auto built = built_in_look(*color.look);
    if (!built) {
      return std::unexpected(
          core::app_error_new("invalid_edl", fmt::format(fmt::runtime(kUnknownLook), *color.look)));
    }
    cube = std::move(*built);
  }
  // The strength is worked into the table itself, so the filter chain needs no blending step of
  // its own.
  cube = blend_lut_strength(cube, look_strength(color));
  std::error_code error;
  fs::create_directories(work_dir, error);
  if (error) {
    return std::unexpected(core::app_error_io(kWorkFolderContext, error));
  }
  // Builds in the same work folder share this path, so a later one replaces the earlier file.
  const fs::path path = work_dir / kLookFileName;
  if (auto written =
          core::write_atomic(path, cube_file_text(cube, "zorvik look"), kWriteLookContext);
      !written) {
    return std::unexpected(std::move(written.error()));
  }
  return path;
}

core::Result<ColourChains> prepare_colour(const OutputSpec& output, const fs::path& work_dir,
                                          const fs::path& project_dir) {
  // A grade name without a filter ends up as empty text, which adds nothing to the chain.
  const std::string grade =
      std::string(edl::grade_filter(output.grade.value_or("none")).value_or(std::string_view()));
  ColourChains chains;
  if (output.color) {
    auto look = build_look_cube(*output.color, work_dir, project_dir);
    if (!look) {
      return std::unexpected(std::move(look.error()));
    }
    chains.broll = color_adjust_chain(*output.color, *look);
  }
  // The body gets the grade first and the colour settings after it, while `broll` gets the colour
  // settings alone. The comma is written only between two non-empty parts, because ffmpeg rejects
  // an empty filter.
  if (!grade.empty() && !chains.broll.empty()) {
    chains.body = grade + "," + chains.broll;
  } else {
    chains.body = grade.empty() ? chains.broll : grade;
  }
  return chains;
}

}  // namespace zorvik::render
