// The frame rate of an editor export: a whole-number timebase, optionally an NTSC rate (the
// timebase times 1000/1001), how it is shown, and timecode texts with drop-frame counting for
// NTSC rates whose timebase is a multiple of 30. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::exports {

struct FrameRate {
  std::uint32_t timebase = 30;  // whole frames per second, at least 1
  bool ntsc = false;            // the real rate is timebase × 1000 / 1001
  bool operator==(const FrameRate&) const = default;
};

// True exactly for NTSC rates whose timebase is a multiple of 30 (29.97, 59.94, 119.88).
bool is_drop_frame(FrameRate rate);

// The real rate in frames per second (29.97002997… for 30 NTSC).
double actual_fps(FrameRate rate);

// The standard editing rate within 3 % of `fps` (23.976, 24, 25, 29.97, 30, 47.952, 48, 50,
// 59.94, 60, 100, 119.88, 120; the first of equally near ones), else `fps` rounded half away
// from zero and clamped to 1..1000 without NTSC; (30, false) for anything not positive and finite.
FrameRate rate_from_fps(double fps);

// "29.97", "23.976", "59.94" for NTSC rates (three decimals, trailing zeros dropped), else the
// timebase ("25").
std::string fps_text(FrameRate rate);

// "HH:MM:SS:FF", or "HH:MM:SS;FF" with drop-frame counting when `drop_frame` is asked for, the
// rate is NTSC and the timebase is a multiple of 30; "-" before a negative count; hours are not
// wrapped. `timebase` must be at least 1.
std::string format_timecode(std::uint32_t timebase, bool ntsc, std::int64_t frames,
                            bool drop_frame);

// The frame count of a timecode text "H:M:S:F" (any of ":", ";" and "." between the pieces),
// with the drop-frame correction when the text holds ";" (or, lacking one, ".") at an NTSC rate
// whose timebase is a multiple of 30. Nothing when the text is not a valid timecode at the rate.
std::optional<std::int64_t> parse_timecode(std::uint32_t timebase, bool ntsc,
                                           std::string_view text);

// Whether a timecode text asks for drop-frame counting: it holds ";", or, lacking one, ".".
bool timecode_asks_drop(std::string_view text);

}  // namespace zorvik::exports
