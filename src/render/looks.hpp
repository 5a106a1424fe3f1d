// The colour of a render's output: the named grade, the adjustments of `ColorAdjust` (sliders
// and switches) and the look, a 3D table written as "look.cube" into the work folder, computed
// from one of eight built-in looks or read from the user's `.cube` file, and blended with the
// identity by the look's strength. The result is one filter text that every segment's chain gets.
#pragma once

#include "core/app_error.hpp"
#include "render/edl_names.hpp"
#include "render/look_colour.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::render {

inline constexpr std::string_view kLookFileName = "look.cube";

// The adjustments as filters joined by ",": eq, the temperature's channel mix, the film curve,
// the look table (when `lut_path` is given and a look applies), sharpening, the VHS extras,
// vignette and grain. Empty when nothing is off its neutral value.
std::string color_adjust_chain(const ColorAdjust& color,
                               const std::optional<std::filesystem::path>& lut_path);

// The 33-point table of a built-in look ("glow", "peach", "teal_orange", "vhs", "night",
// "moody", "golden", "airy"), each channel clamped to 0..1; none for another name.
std::optional<CubeLut> built_in_look(std::string_view name);

// Writes `work_dir`/"look.cube" when a look applies (the user's file wins over a built-in look),
// blended by the strength, and answers its path; none when no look applies. `project_dir`
// resolves a relative look file. Failures: `not_found` "ไม่พบไฟล์สี: …", `invalid_request`
// "ไฟล์สีใหญ่เกินไป" or the reader's message, `io` "อ่านไฟล์สี", "สร้างโฟลเดอร์ชั่วคราว" or
// "เขียนไฟล์สี", `invalid_edl` for an unknown look.
core::Result<std::optional<std::filesystem::path>> build_look_cube(
    const ColorAdjust& color, const std::filesystem::path& work_dir,
    const std::filesystem::path& project_dir);

// What the render's colour preparation gives its passes.
struct ColourChains {
  std::string body;   // the grade and the adjustments: every segment's colour, and the speaker's
  std::string broll;  // the adjustments alone, for b-roll drawn over the body
};

// The colour of `output`: the grade's text (an unknown name counts as none: the checks refused
// it already), the look table written when one applies, the adjustments.
core::Result<ColourChains> prepare_colour(const OutputSpec& output,
                                          const std::filesystem::path& work_dir,
                                          const std::filesystem::path& project_dir);

}  // namespace zorvik::render
