/*
 * Frame rates are held as a whole timebase plus an NTSC flag, and this code maps a plain fps
 * number to that pair and the pair back to numbers and text. `format_timecode` and
 * `parse_timecode` convert between frame counts and labels. In drop-frame numbering some labels
 * are skipped but no frames are, so one adds the skipped labels and the other subtracts them; the
 * two sums must change together.
 */
#include "export/frame_rate.hpp"

#include "core/ascii_text.hpp"
#include "media/decimal_text.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace zorvik::exports {

namespace {

// `value` serves only to find the nearest entry; the exact NTSC rate comes from `actual_fps`.
struct StandardRate {
  double value;
  FrameRate rate;
};

// Searched in this order; on equal distances the one found first stays.
constexpr std::array<StandardRate, 13> kStandardRates = {{
    {23.976, {24, true}},
    {24.0, {24, false}},
    {25.0, {25, false}},
    {29.97, {30, true}},
    {30.0, {30, false}},
    {47.952, {48, true}},
    {48.0, {48, false}},
    {50.0, {50, false}},
    {59.94, {60, true}},
    {60.0, {60, false}},
    {100.0, {100, false}},
    {119.88, {120, true}},
    {120.0, {120, false}},
}};

}  // namespace

bool is_drop_frame(FrameRate rate) {
  // Timebases 30, 60 and 120 qualify; 24 and 48 do not, even as NTSC.
  return rate.ntsc && rate.timebase % 30 == 0;
}

double actual_fps(FrameRate rate) {
  const double timebase = rate.timebase;
  return rate.ntsc ? timebase * 1000.0 / 1001.0 : timebase;
}

FrameRate rate_from_fps(double fps) {
  if (!std::isfinite(fps) || fps <= 0) {
    return {30, false};
  }
  const StandardRate* nearest = &kStandardRates[0];
  for (const auto& entry : kStandardRates) {
    if (std::abs(entry.value - fps) < std::abs(nearest->value - fps)) {
      nearest = &entry;
    }
  }
  // Within 3% the standard rate wins: 29.5 becomes NTSC 30. Further off, the number is rounded, so
  // 15 stays 15.
  if (std::abs(nearest->value - fps) / nearest->value <= 0.03) {
    return nearest->rate;
  }
  const double rounded = std::round(fps);  // halves away from zero
  // Limiting before the cast keeps the result in range and never 0: 0.4 gives 1.
  const double clamped = rounded < 1 ? 1 : (rounded > 1000 ? 1000 : rounded);
  return {static_cast<std::uint32_t>(clamped), false};
}

std::string fps_text(FrameRate rate) {
  if (!rate.ntsc) {
    return fmt::format("{}", rate.timebase);
  }
  std::string text = fmt::format("{:.3f}", actual_fps(rate));
  // NTSC 30 prints as 29.970 and is cut to 29.97. The point stops this loop, so zeros of the whole
  // part survive.
  while (!text.empty() && text.back() == '0') {
    text.pop_back();
  }
  if (!text.empty() && text.back() == '.') {
    text.pop_back();
  }
  return text;
}

std::string format_timecode(std::uint32_t timebase, bool ntsc, std::int64_t frames,
                            bool drop_frame) {
  const bool drop = ntsc && drop_frame && timebase % 30 == 0;
  // A zero timebase counts as 1, since `base` is a divisor below.
  const std::uint64_t base = timebase == 0 ? 1 : timebase;
  // The magnitude of the most negative count still fits an unsigned 64-bit number.
  std::uint64_t n = frames < 0 ? static_cast<std::uint64_t>(-(frames + 1)) + 1
                               : static_cast<std::uint64_t>(frames);
  if (drop) {
    const std::uint64_t skipped = base / 15;                 // labels skipped each minute
    const std::uint64_t per_ten = base * 600 - 9 * skipped;  // real frames per ten minutes
    const std::uint64_t rest = n % per_ten;
    std::uint64_t label = n + (n / per_ten) * 9 * skipped;
    // The first minute of each ten skips nothing, so it is `skipped` frames longer and is taken
    // off before dividing. At timebase 30, frame 1799 is 00:00:59;29, frame 1800 becomes label
    // 1802, 00:01:00;02, and frame 17982 is 00:10:00;00. The test also keeps the unsigned
    // subtraction from wrapping.
    if (rest > skipped) {
      label += skipped * ((rest - skipped) / (base * 60 - skipped));
    }
    n = label;
  }
  const std::uint64_t frame_part = n % base;
  const std::uint64_t seconds = (n / base) % 60;
  const std::uint64_t minutes = (n / (base * 60)) % 60;
  // Hours do not wrap at 24.
  const std::uint64_t hours = n / (base * 3600);
  return fmt::format("{}{:02}:{:02}:{:02}{}{:02}", frames < 0 ? "-" : "", hours, minutes, seconds,
                     drop ? ";" : ":", frame_part);
}

bool timecode_asks_drop(std::string_view text) {
  return text.find(';') != std::string_view::npos || text.find('.') != std::string_view::npos;
}

std::optional<std::int64_t> parse_timecode(std::uint32_t timebase, bool ntsc,
                                           std::string_view text) {
  // Timecode texts are ASCII: Unicode white space needs no trim here.
  text = core::trim_ascii_space(text);
  if (text.empty()) {
    return std::nullopt;
  }
  const bool drop_asked = timecode_asks_drop(text);
  std::vector<std::int64_t> pieces;
  std::size_t begin = 0;
  while (true) {
    const auto end = text.find_first_of(":;.", begin);
    const auto piece =
        text.substr(begin, end == std::string_view::npos ? text.size() - begin : end - begin);
    const auto value = media::parse_decimal_i64(piece);
    // A fifth field is refused here, fewer than four after the loop. Separators may be mixed.
    if (!value || pieces.size() == 4) {
      return std::nullopt;
    }
    pieces.push_back(*value);
    if (end == std::string_view::npos) {
      break;
    }
    begin = end + 1;
  }
  if (pieces.size() != 4) {
    return std::nullopt;
  }
  const std::int64_t hours = pieces[0];
  const std::int64_t minutes = pieces[1];
  const std::int64_t seconds = pieces[2];
  const std::int64_t frame = pieces[3];
  // With a timebase of 0 no frame number passes the range check, so the text is refused.
  const std::int64_t base = timebase;
  // Hours are capped so the count stays far inside 64 bits; no real file starts that late.
  if (hours < 0 || hours > 1'000'000 || minutes < 0 || minutes > 59 || seconds < 0 ||
      seconds > 59 || frame < 0 || frame > base - 1) {
    return std::nullopt;
  }
  const std::int64_t total_minutes = hours * 60 + minutes;
  std::int64_t count = frame + base * (total_minutes * 60 + seconds);
  if (base % 30 == 0 && ntsc && drop_asked) {
    // Every minute except each tenth skipped labels: 00:01:00;02 at timebase 30 is 1802 − 2 =
    // 1800, and ten minutes take off 18.
    count -= (base / 15) * (total_minutes - total_minutes / 10);
  }
  return count;
}

}  // namespace zorvik::exports
