// The checks an edit decision list must pass before a render: each answers nothing, or the Thai
// text of the first rule that fails (the render shows it after "แผนการตัดต่อไม่ถูกต้อง: "). They
// only read: no file is opened, nothing is written. Numbers that are NaN or infinite fail every
// range test; bounds include both ends unless a rule says otherwise.
#pragma once

#include "edl/edl.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::edl {

using CheckResult = std::optional<std::string>;

// The whole list, rule by rule in a fixed order: version, counts, sources, each range, output
// size, frame rate, grade, colour, sound fade, each overlay, then `validate_edl_extras`.
CheckResult validate_edl(const Edl& edl);

// The length of the body: the sum of end − start over the ranges, in list order.
double cut_length(const Edl& edl);

// Brightness, contrast, saturation, temperature −100..100, sharpness 0..100, strength 0..100,
// a known look, a `.cube` look file.
CheckResult validate_color_adjust(const ColorAdjust& color);

// 1 to 32 keys in time order within the range's length (+0.05 s), factors 1..2.5, centres
// inside the picture. `range_length` is the range's end − start.
CheckResult validate_range_zoom(const RangeZoom& zoom, double range_length);

// The face bubble and the speed of overlay number `number` (1-based); its texts carry the
// "overlay ที่ {n}: " prefix themselves.
CheckResult validate_overlay_bubble(const Overlay& overlay, std::size_t number);

// Bumpers, dub, music, sound effects, transitions, freezes, voice-effect spans and voice lines,
// in that order, against the body's length `total`.
CheckResult validate_edl_extras(const Edl& edl, double total);
CheckResult validate_freezes(const std::vector<Freeze>& freezes, double total);
CheckResult validate_voice_fx_spans(const std::vector<VoiceFx>& spans, double total);

// The look names a colour setting may give: "glow", "peach", "teal_orange", "vhs", "night",
// "moody", "golden", "airy" (exactly).
bool is_look_name(std::string_view name);

// The grade names of the output: the empty text, "none", "warm", "neutral_punch",
// "warm_cinematic", "vivid", "subtle", "cinematic" (exactly).
bool is_grade_name(std::string_view name);

}  // namespace zorvik::edl
