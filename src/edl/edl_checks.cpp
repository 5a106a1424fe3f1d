/*
 * Decides whether a decoded edit list can go to the render, by reading its values and returning
 * the text of the first broken rule, or nothing when all rules hold. validate_edl drives it: the
 * ranges are checked first, their lengths are then summed into the body's length, and that total
 * bounds the overlays, sounds, transitions, freezes and voice effects. The order matters twice: it
 * picks which message is shown, and later rules rely on values that earlier ones have already
 * found finite. No state is kept between calls, and sorting is done on copies, so the list stays
 * as it was.
 */
#include "edl/edl_checks.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "edl/grade.hpp"
#include "media/image_checks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace zorvik::edl {

namespace {

// Each limit is itself allowed, since the counts are compared with >: 2000 ranges pass, 2001 do
// not. Only the range and overlay messages print their constant; the texts for zoom keys,
// transitions, freezes, voice effects and voice lines spell the number out, so a changed limit
// needs its text changed too.
constexpr std::size_t kMaxRanges = 2000;
constexpr std::size_t kMaxOverlays = 5000;
constexpr std::size_t kMaxZoomKeys = 32;
constexpr std::size_t kMaxSpeechSpans = 10000;
constexpr std::size_t kMaxSfxEntries = 64;
constexpr std::size_t kMaxSfxTimes = 1000;
constexpr std::size_t kMaxTransitions = 64;
constexpr std::size_t kMaxFreezes = 16;
constexpr std::size_t kMaxVoiceFx = 32;
constexpr std::size_t kMaxVoiceLines = 500;

// The array size must equal the number of names. A larger size would fill the rest with empty
// names, which is_look_name would then accept.
constexpr std::array<std::string_view, 8> kLooks = {"glow",  "peach", "teal_orange", "vhs",
                                                    "night", "moody", "golden",      "airy"};

// Finite and within lo..hi, both included.
bool within(double value, double lo, double hi) {
  return std::isfinite(value) && value >= lo && value <= hi;
}

// An option that was not given passes; a given one must meet the same bounds as a plain number, so
// NaN fails here too.
bool within(const std::optional<double>& value, double lo, double hi) {
  return !value || within(*value, lo, hi);
}

// Lengths and limits compared in whole milliseconds: a length made by subtracting two
// times written to the hundredth (15.62 - 15.58) lands a hair either side of its limit in
// binary floating point, so the same cut would pass or fail by where it sits in the file.
double whole_ms(double seconds) {
  // Rounding makes a limit reach half a millisecond lower: 0.0395 s counts as 40 ms, while 0.0394
  // s counts as 39.
  return std::round(seconds * 1000);
}

// Looks at the path's text only, so a path to a file that does not exist still passes.
bool has_file(std::string_view path) {
  return !core::is_blank(path);
}

bool is_image(std::string_view path) {
  return media::is_image_path(path);
}

bool focus_inside(const Focus& focus) {
  return within(focus.x, 0, 1) && within(focus.y, 0, 1);
}

// Tests whether the fields are given, not their values: x = 0 alone already makes the overlay a
// placed one.
bool is_placed(const Overlay& overlay) {
  return overlay.x || overlay.y || overlay.w || overlay.h;
}

// n is the 1-based number shown to the user. Gain, focus and motion zoom are tested before the
// source and the times, so a range with several faults reports those first.
CheckResult check_range(const Edl& edl, const Range& range, std::size_t n) {
  const double length = range.end - range.start;
  if (!within(range.gain, 0, 1)) {
    return fmt::format("ช่วงที่ {}: ระดับเสียงต้องอยู่ระหว่าง 0–1", n);
  }
  if (range.focus && !focus_inside(*range.focus)) {
    return fmt::format("ช่วงที่ {}: จุดโฟกัสต้องอยู่ในภาพ (0–1)", n);
  }
  if (!within(range.motion_zoom, 1, 8)) {
    return fmt::format("ช่วงที่ {}: ซูมได้ระหว่าง 1–8 เท่า", n);
  }
  if (!edl.sources.contains(range.source)) {
    return fmt::format("ช่วงที่ {} อ้างถึงไฟล์ {} ที่ไม่มีในรายการ", n, range.source);
  }
  // Only finiteness is asked of the end here; an end before the start gives a negative length,
  // which the next test refuses.
  if (!std::isfinite(range.start) || range.start < 0 || !std::isfinite(range.end)) {
    return fmt::format("ช่วงที่ {} มีเวลาไม่ถูกต้อง", n);
  }
  // The shortest range is 40 ms after rounding. For 15.58 to 15.62 the raw difference may fall
  // just under 0.04, yet it rounds to 40 and passes.
  if (!(whole_ms(length) >= 40)) {
    return fmt::format("ช่วงที่ {} สั้นเกินไปหรือเวลาจบอยู่ก่อนเวลาเริ่ม", n);
  }
  // Key times are measured against this range's own length, so the check needs start and end
  // already proven finite. Its messages carry no range number, which is added here.
  if (range.zoom) {
    if (auto failure = validate_range_zoom(*range.zoom, length)) {
      return fmt::format("ช่วงที่ {}: {}", n, *failure);
    }
  }
  // The list does not hold the source's picture size, so only the near edges and a 16-pixel
  // minimum are tested, not the right and bottom edges.
  if (const auto& crop = range.crop) {
    const bool finite = std::isfinite(crop->x) && std::isfinite(crop->y) &&
                        std::isfinite(crop->w) && std::isfinite(crop->h);
    if (!finite || crop->x < 0 || crop->y < 0 || crop->w < 16 || crop->h < 16) {
      return fmt::format("ช่วงที่ {}: ส่วนของภาพที่จะใช้ไม่ถูกต้อง", n);
    }
  }
  if (const auto& frame = range.frame) {
    const auto& screen = frame->screen;
    const bool finite = std::isfinite(screen.x) && std::isfinite(screen.y) &&
                        std::isfinite(screen.w) && std::isfinite(screen.h);
    // The screen lies in output pixels, so it is held to the output size with half a pixel to
    // spare for fractions: at width 1080, x 540.25 plus w 540.25 gives 1080.5 and passes. This
    // runs before check_output, so a bad output size can first show up as a frame fault.
    const bool fits = finite && screen.w >= 16 && screen.h >= 16 && screen.x >= 0 &&
                      screen.y >= 0 && screen.x + screen.w <= edl.output.width + 0.5 &&
                      has_file(frame->image) && screen.y + screen.h <= edl.output.height + 0.5;
    if (!fits) {
      return fmt::format("ช่วงที่ {}: กรอบภาพไม่ถูกต้อง (จอต้องอยู่ในวิดีโอ)", n);
    }
  }
  return std::nullopt;
}

CheckResult check_output(const OutputSpec& output) {
  const auto size_ok = [](std::uint32_t side) { return side >= 16 && side <= 7680; };
  if (!size_ok(output.width) || !size_ok(output.height)) {
    return "ขนาดวิดีโอไม่ถูกต้อง";
  }
  if (output.width % 2 != 0 || output.height % 2 != 0) {
    return "ความกว้างและความสูงของวิดีโอต้องเป็นเลขคู่";
  }
  if (!within(output.fps, 1, 120)) {
    return "เฟรมเรตต้องอยู่ระหว่าง 1–120";
  }
  if (output.grade && !is_grade_name(*output.grade)) {
    return fmt::format("ไม่รู้จักโทนสี {}", *output.grade);
  }
  // The colour settings come last, so their result is the result of the whole output check.
  if (output.color) {
    return validate_color_adjust(*output.color);
  }
  return std::nullopt;
}

CheckResult check_overlay(const Edl& edl, const Overlay& overlay, std::size_t k, double total) {
  if (!has_file(overlay.file)) {
    return fmt::format("overlay ที่ {} ไม่มีไฟล์", k);
  }
  if (!std::isfinite(overlay.start_in_output) || overlay.start_in_output < 0 ||
      !std::isfinite(overlay.duration) || !(overlay.duration > 0)) {
    return fmt::format("overlay ที่ {} มีเวลาไม่ถูกต้อง", k);
  }
  // Only the start is tied to the body's length; an overlay may run past the end. With a total of
  // 5 s, a start of 4.99 passes and 5 is refused.
  if (!(overlay.start_in_output < total)) {
    return fmt::format("overlay ที่ {} เริ่มหลังจากวิดีโอจบแล้ว", k);
  }
  // An unset optional does not equal 0, so a side that was left off passes and only an explicit
  // zero is refused.
  if (overlay.w == 0u || overlay.h == 0u) {
    return fmt::format("overlay ที่ {} มีขนาดเป็นศูนย์", k);
  }
  if (!within(overlay.zoom, 1, 2)) {
    return fmt::format("overlay ที่ {} ซูมได้ระหว่าง 1.0–2.0 เท่า", k);
  }
  if (overlay.file_start) {
    if (!std::isfinite(*overlay.file_start) || *overlay.file_start < 0) {
      return fmt::format("overlay ที่ {} มีจุดเริ่มในไฟล์ไม่ถูกต้อง", k);
    }
    if (overlay.kind != OverlayKind::broll) {
      return fmt::format("overlay ที่ {}: จุดเริ่มในไฟล์ใช้ได้กับ B-roll เท่านั้น", k);
    }
  }
  // Runs before the matte rules, so an overlay with both a bubble and a matte gets the bubble's
  // message. The text already names the overlay and is returned unchanged.
  if (auto failure = validate_overlay_bubble(overlay, k)) {
    return failure;
  }
  // Hooks, logos and keywords must be still images; captions and b-roll may be other files. The
  // switch has no default, so a new overlay kind has to be given its place here by hand.
  if (!is_image(overlay.file)) {
    switch (overlay.kind) {
      case OverlayKind::hook:
        return fmt::format("overlay ที่ {}: Hook ต้องเป็นไฟล์รูป", k);
      case OverlayKind::logo:
        return fmt::format("overlay ที่ {}: โลโก้ต้องเป็นไฟล์รูป .png หรือ .jpg", k);
      case OverlayKind::keyword:
        return fmt::format("overlay ที่ {}: คำเด่นต้องเป็นไฟล์รูป", k);
      case OverlayKind::caption:
      case OverlayKind::broll:
        break;
    }
  }
  if (const auto& matte = overlay.matte_of) {
    if (overlay.kind != OverlayKind::broll) {
      return fmt::format("overlay ที่ {}: ตัดพื้นหลังผู้พูดใช้ได้กับ B-roll เท่านั้น", k);
    }
    if (is_placed(overlay)) {
      return fmt::format("overlay ที่ {}: B-roll แบบผู้พูดอยู่หน้าต้องเต็มจอ (ไม่ต้องใส่ x/y/w/h)", k);
    }
    if (!edl.sources.contains(matte->source)) {
      return fmt::format("overlay ที่ {} อ้างถึงไฟล์ {} ที่ไม่มีในรายการ", k, matte->source);
    }
    const double span = matte->end - matte->start;
    if (!std::isfinite(matte->start) || matte->start < 0 || !std::isfinite(matte->end) ||
        !(whole_ms(span) >= 100)) {
      return fmt::format("overlay ที่ {} มีช่วงเวลาผู้พูดไม่ถูกต้อง", k);
    }
    // The speaker's span and the b-roll may differ by up to 250 ms either way, both rounded first:
    // a 2 s span goes with a 2.25 s overlay but not with 2.251 s.
    if (!(std::abs(whole_ms(span) - whole_ms(overlay.duration)) <= 250)) {
      return fmt::format("overlay ที่ {}: ความยาวช่วงผู้พูดต้องเท่ากับความยาว B-roll", k);
    }
  }
  return std::nullopt;
}

CheckResult check_bumper(const Bumper& bumper, std::string_view label) {
  if (!has_file(bumper.file)) {
    return fmt::format("{} ไม่มีไฟล์", label);
  }
  // A length is optional for a video but required for an image. When given it must be 0.2 to 600
  // s, and an image is further held to 30 s.
  if (bumper.duration) {
    if (!within(*bumper.duration, 0.2, 600)) {
      return fmt::format("{} มีความยาวไม่ถูกต้อง", label);
    }
    if (is_image(bumper.file) && *bumper.duration > 30) {
      return fmt::format("{} แบบการ์ดยาวได้ไม่เกิน 30 วินาที", label);
    }
  } else if (is_image(bumper.file)) {
    return fmt::format("{} เป็นรูปภาพ ต้องระบุความยาว", label);
  }
  return std::nullopt;
}

CheckResult check_music(const Music& music) {
  if (!has_file(music.file)) {
    return "เพลงประกอบไม่มีไฟล์";
  }
  if (!within(music.gain, 0, 2) || !within(music.duck_gain, 0, 2)) {
    return "ระดับเสียงเพลงต้องอยู่ระหว่าง 0–200%";
  }
  if (!within(music.fade_in_ms, 0, 10000) || !within(music.fade_out_ms, 0, 10000)) {
    return "ระยะ fade ของเพลงต้องอยู่ระหว่าง 0–10 วินาที";
  }
  if (music.speech.size() > kMaxSpeechSpans) {
    return "ช่วงเสียงพูดมากเกินไป";
  }
  for (const auto& span : music.speech) {
    // A span of zero length passes. Spans are not compared with each other or with the body's
    // length, so overlapping ones and ones past the end are accepted.
    if (!std::isfinite(span.start) || !std::isfinite(span.end) || span.start > span.end) {
      return "ช่วงเสียงพูดของเพลงมีเวลาไม่ถูกต้อง";
    }
  }
  return std::nullopt;
}

CheckResult check_sfx(const std::vector<Sfx>& entries, double total) {
  if (entries.size() > kMaxSfxEntries) {
    return "เสียงประกอบหลายแบบเกินไปในคลิปเดียว";
  }
  for (const auto& sfx : entries) {
    if (sfx.file && !has_file(*sfx.file)) {
      return "ไฟล์เสียงประกอบว่างเปล่า";
    }
    // The file is required only for the sound named file; another sound may carry one as well, and
    // it then only has to be non-blank.
    if (!sfx.file && sfx.sound == SfxSound::file) {
      return "เสียงประกอบจากไฟล์ต้องระบุไฟล์";
    }
    const auto gain_ok = [](double gain) { return within(gain, 0, 2); };
    // The shared gain is tested even when per-time gains are given to replace it.
    if (!gain_ok(sfx.gain) || (sfx.gains && !std::ranges::all_of(*sfx.gains, gain_ok))) {
      return "ความดังเสียงประกอบต้องอยู่ระหว่าง 0–200%";
    }
    // Gains pair with times by position, so both lists must have the same length. Two empty lists
    // match.
    if (sfx.gains && sfx.gains->size() != sfx.at.size()) {
      return "ความดังรายจุดของเสียงประกอบไม่ครบทุกจุด";
    }
    if (!within(sfx.max_sec, 0.1, 15)) {
      return "ความยาวเสียงประกอบต้องอยู่ระหว่าง 0.1–15 วินาที";
    }
    // The limit counts times within one entry, so 64 entries may hold up to 64000 times together.
    if (sfx.at.size() > kMaxSfxTimes) {
      return "เสียงประกอบมากเกินไป";
    }
    for (const double at : sfx.at) {
      if (!std::isfinite(at) || at < 0 || !(at < total)) {
        return "เวลาของเสียงประกอบอยู่นอกคลิป";
      }
    }
  }
  return std::nullopt;
}

CheckResult check_transitions(const std::vector<Transition>& transitions, double total) {
  if (transitions.size() > kMaxTransitions) {
    return "ทรานสิชันมากเกินไป (สูงสุด 64 จุด)";
  }
  std::vector<double> times;
  times.reserve(transitions.size());
  for (const auto& transition : transitions) {
    // A transition must lie strictly inside the body, unlike a sound effect, which may start at 0.
    // Refusing NaN here also matters for the sort below, which needs values that can be ordered.
    if (!std::isfinite(transition.at) || !(transition.at > 0) || !(transition.at < total)) {
      return "เวลาของทรานสิชันอยู่นอกคลิป";
    }
    times.push_back(transition.at);
  }
  // After sorting, the closest pair is always a neighbouring one, so comparing neighbours covers
  // the whole list whatever order it was given in.
  std::ranges::sort(times);
  for (std::size_t i = 1; i < times.size(); ++i) {
    // The limit is a hair under 0.4 because exact-looking gaps can fall short in binary: 1.2 − 0.8
    // gives 0.3999999999999999, which must pass.
    if (!(times[i] - times[i - 1] >= 0.399999)) {
      return "ทรานสิชันสองจุดใกล้กันเกินไป (ต้องห่างกันอย่างน้อย 0.4 วินาที)";
    }
  }
  return std::nullopt;
}

CheckResult check_voice_lines(const std::vector<VoiceClip>& lines, double total) {
  if (lines.size() > kMaxVoiceLines) {
    return "เสียงพากย์มากเกินไป (สูงสุด 500 บรรทัด)";
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    const std::size_t j = i + 1;
    if (!has_file(line.file)) {
      return fmt::format("เสียงพากย์บรรทัดที่ {} ไม่มีไฟล์", j);
    }
    // Only the start of a line is tested. Lines are not compared with each other, so two may share
    // the same time.
    if (!std::isfinite(line.at) || line.at < 0 || !(line.at < total)) {
      return fmt::format("เสียงพากย์บรรทัดที่ {} อยู่นอกคลิป", j);
    }
    if (!within(line.gain, 0, 2)) {
      return fmt::format("ความดังเสียงพากย์บรรทัดที่ {} ต้องอยู่ระหว่าง 0–200%", j);
    }
  }
  return std::nullopt;
}

}  // namespace

bool is_look_name(std::string_view name) {
  return std::ranges::find(kLooks, name) != kLooks.end();
}

bool is_grade_name(std::string_view name) {
  // The grade table behind grade_filter decides the names, so a grade added there is accepted here
  // without a second list.
  return grade_filter(name).has_value();
}

// Does no checking of its own: a NaN or reversed range would spoil the sum, so validate_edl calls
// it only after every range has passed. Ranges 0 to 2 and 5 to 8 give 5 s; the gap between them in
// the source does not count.
double cut_length(const Edl& edl) {
  double total = 0;
  for (const auto& range : edl.ranges) {
    total += range.end - range.start;
  }
  return total;
}

CheckResult validate_color_adjust(const ColorAdjust& color) {
  if (!within(color.brightness, -100, 100) || !within(color.contrast, -100, 100) ||
      !within(color.saturation, -100, 100) || !within(color.temperature, -100, 100) ||
      !within(color.sharpness, 0, 100)) {
    return "ค่าสีของคลิปต้องอยู่ระหว่าง −100 ถึง 100";
  }
  if (!within(color.strength, 0, 100)) {
    return "ความแรงของโทนสีต้องอยู่ระหว่าง 0 ถึง 100";
  }
  if (color.look && !is_look_name(*color.look)) {
    return fmt::format("ไม่รู้จักโทนสี {}", *color.look);
  }
  // The ending is compared in lower case, so "look.CUBE" passes too. Look names, by contrast, must
  // match exactly.
  if (color.lut_file && !core::ascii_lower(*color.lut_file).ends_with(".cube")) {
    return "ไฟล์สีต้องเป็น .cube";
  }
  return std::nullopt;
}

CheckResult validate_range_zoom(const RangeZoom& zoom, double range_length) {
  if (zoom.keys.empty() || zoom.keys.size() > kMaxZoomKeys) {
    return "จุดซูมต้องมี 1–32 จุด";
  }
  // Starting from 0 refuses negative times with the same test that keeps the keys in order. Equal
  // times are allowed.
  double previous = 0;
  for (const auto& key : zoom.keys) {
    // The last key may sit up to 50 ms past the range's end: in a 2 s range 2.05 passes and 2.051
    // is refused.
    if (!std::isfinite(key.t) || key.t < previous ||
        whole_ms(key.t) > whole_ms(range_length) + 50) {
      return "เวลาของจุดซูมไม่ถูกต้อง";
    }
    if (!within(key.z, 1, 2.5)) {
      return "ซูมได้ระหว่าง 1.0–2.5 เท่า";
    }
    previous = key.t;
  }
  // Centres are tested after all times and factors, so a bad factor in the last key is reported
  // before a bad centre in the first.
  bool centres_inside = within(zoom.x, 0, 1) && within(zoom.y, 0, 1);
  for (const auto& key : zoom.keys) {
    centres_inside = centres_inside && within(key.x, 0, 1) && within(key.y, 0, 1);
  }
  if (!centres_inside) {
    return "จุดกึ่งกลางการซูมต้องอยู่ในภาพ (0–1)";
  }
  return std::nullopt;
}

CheckResult validate_overlay_bubble(const Overlay& overlay, std::size_t number) {
  // Speed needs a b-roll that is not a still image. The test is shared by both ways out below and
  // runs after the bubble's rules, so a bubble fault is reported first.
  const auto speed_failure = [&]() -> CheckResult {
    if (overlay.speed && (overlay.kind != OverlayKind::broll || is_image(overlay.file))) {
      return fmt::format("overlay ที่ {}: เร่ง-ชะลอใช้ได้กับ B-roll ที่เป็นวิดีโอเท่านั้น", number);
    }
    return std::nullopt;
  };
  const auto& bubble = overlay.bubble;
  if (!bubble) {
    return speed_failure();
  }
  // The bubble needs a full-frame b-roll without a matte, so a single given x, y, w or h is enough
  // to refuse it.
  if (overlay.kind != OverlayKind::broll || overlay.matte_of || is_placed(overlay)) {
    return fmt::format("overlay ที่ {}: หน้าคนในวงกลมใช้ได้กับ B-roll เต็มจอเท่านั้น", number);
  }
  if (!within(bubble->size, 0.2, 0.5)) {
    return fmt::format("overlay ที่ {}: ขนาดวงกลมต้องอยู่ระหว่าง 0.2–0.5", number);
  }
  if (bubble->focus && !focus_inside(*bubble->focus)) {
    return fmt::format("overlay ที่ {}: จุดหน้าคนต้องอยู่ในภาพ (0–1)", number);
  }
  return speed_failure();
}

CheckResult validate_freezes(const std::vector<Freeze>& freezes, double total) {
  if (freezes.size() > kMaxFreezes) {
    return "จุดหยุดภาพมากเกินไป (สูงสุด 16 จุด)";
  }
  std::vector<std::pair<double, double>> spans;
  spans.reserve(freezes.size());
  for (const auto& freeze : freezes) {
    // The freeze must end within the body, with 1 ms to spare for rounding. A negative duration
    // can pass this sum and is caught by the length test that follows.
    if (!std::isfinite(freeze.at) || freeze.at < 0 || !std::isfinite(freeze.duration) ||
        !(freeze.at + freeze.duration <= total + 0.001)) {
      return "จุดหยุดภาพอยู่นอกคลิป";
    }
    if (!within(freeze.duration, 0.299999, 3.000001)) {
      return "หยุดภาพได้ 0.3–3 วินาที";
    }
    if (freeze.image && (!has_file(*freeze.image) || !is_image(*freeze.image))) {
      return "ข้อความบนจุดหยุดภาพต้องเป็นไฟล์รูป";
    }
    if (freeze.focus && !focus_inside(*freeze.focus)) {
      return "จุดที่ลูกศรชี้อยู่นอกภาพ";
    }
    spans.emplace_back(freeze.at, freeze.at + freeze.duration);
  }
  // Pairs sort by start, then by end, so comparing neighbours is enough. A freeze from 1.0 to 1.5
  // may be followed by one at 1.5, but one at 1.4 overlaps by 0.1 s and is refused.
  std::ranges::sort(spans);
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i - 1].second - spans[i].first > 0.001) {
      return "จุดหยุดภาพสองจุดซ้อนกัน";
    }
  }
  return std::nullopt;
}

CheckResult validate_voice_fx_spans(const std::vector<VoiceFx>& spans, double total) {
  if (spans.size() > kMaxVoiceFx) {
    return "เอฟเฟกต์เสียงพูดมากเกินไป (สูงสุด 32 ช่วง)";
  }
  std::vector<std::pair<double, double>> sorted;
  sorted.reserve(spans.size());
  for (const auto& span : spans) {
    // The start must lie before the body's end, while the end may overrun it by 0.05 s.
    if (!std::isfinite(span.start) || span.start < 0 || !(span.start < total) ||
        !std::isfinite(span.end) || !(span.end <= total + 0.05)) {
      return "ช่วงเอฟเฟกต์เสียงพูดอยู่นอกคลิป";
    }
    // The lower bound sits just under 0.1 so that a span such as 0.2 to 0.3, whose difference
    // falls slightly short in binary, still passes.
    if (!within(span.end - span.start, 0.099999, 60)) {
      return "ช่วงเอฟเฟกต์เสียงพูดต้องยาว 0.1–60 วินาที";
    }
    sorted.emplace_back(span.start, span.end);
  }
  std::ranges::sort(sorted);
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i - 1].second - sorted[i].first > 0.000001) {
      return "ช่วงเอฟเฟกต์เสียงพูดซ้อนกัน";
    }
  }
  return std::nullopt;
}

// total must be the body's length from cut_length. Bumpers, dub and music are checked without it;
// everything from the sound effects on is held to it.
CheckResult validate_edl_extras(const Edl& edl, double total) {
  if (edl.intro) {
    if (auto failure = check_bumper(*edl.intro, "Intro")) {
      return failure;
    }
  }
  if (edl.outro) {
    if (auto failure = check_bumper(*edl.outro, "Outro")) {
      return failure;
    }
  }
  if (const auto& dub = edl.dub) {
    if (!has_file(dub->file)) {
      return "เสียงพากย์ไม่มีไฟล์";
    }
    if (!within(dub->original_gain, 0, 1)) {
      return "ระดับเสียงต้นฉบับใต้เสียงพากย์ต้องอยู่ระหว่าง 0–100%";
    }
  }
  if (edl.music) {
    if (auto failure = check_music(*edl.music)) {
      return failure;
    }
  }
  if (auto failure = check_sfx(edl.sfx, total)) {
    return failure;
  }
  if (auto failure = check_transitions(edl.transitions, total)) {
    return failure;
  }
  if (auto failure = validate_freezes(edl.freezes, total)) {
    return failure;
  }
  if (auto failure = validate_voice_fx_spans(edl.voice_fx, total)) {
    return failure;
  }
  return check_voice_lines(edl.voice, total);
}

CheckResult validate_edl(const Edl& edl) {
  if (edl.version != 1) {
    return fmt::format("ไม่รองรับ EDL เวอร์ชัน {}", edl.version);
  }
  if (edl.ranges.empty()) {
    return "ยังไม่มีช่วงคลิปที่จะตัด";
  }
  if (edl.ranges.size() > kMaxRanges) {
    return fmt::format("ช่วงคลิปมากเกินไป (สูงสุด {})", kMaxRanges);
  }
  if (edl.overlays.size() > kMaxOverlays) {
    return fmt::format("overlay มากเกินไป (สูงสุด {})", kMaxOverlays);
  }
  // Every source needs a path, including one that no range or matte refers to.
  for (const auto& [id, path] : edl.sources) {
    if (!has_file(path)) {
      return "รายการไฟล์ต้นฉบับมีช่องว่าง";
    }
  }
  for (std::size_t i = 0; i < edl.ranges.size(); ++i) {
    if (auto failure = check_range(edl, edl.ranges[i], i + 1)) {
      return failure;
    }
  }
  if (auto failure = check_output(edl.output)) {
    return failure;
  }
  if (!within(edl.audio.fade_ms, 0, 1000)) {
    return "ระยะ fade เสียงต้องอยู่ระหว่าง 0–1000 ms";
  }
  // Safe to sum only now: each range has been found finite and at least 40 ms long after rounding,
  // so the total is above zero.
  const double total = cut_length(edl);
  for (std::size_t k = 0; k < edl.overlays.size(); ++k) {
    if (auto failure = check_overlay(edl, edl.overlays[k], k + 1, total)) {
      return failure;
    }
  }
  return validate_edl_extras(edl, total);
}

}  // namespace zorvik::edl
