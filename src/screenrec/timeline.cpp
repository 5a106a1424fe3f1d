/*
 * Works out how long steps are held, where they fall in the finished video and how both are
 * written as JSON. step_pacing gives the hold times; rebase_timeline later turns the wall-clock
 * times of the played steps into video seconds, using a length such as video_duration computes
 * from the frame count. target_box does the same for space, from page pixels to video pixels. The
 * functions share no state, and the steps given to rebase_timeline must be in playing order, as
 * each end is taken from the next start.
 */
#include "screenrec/timeline.hpp"

#include "core/app_error.hpp"
#include "core/clock.hpp"
#include "core/record.hpp"
#include "core/utf8.hpp"
#include "screenrec/screenrec_texts.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace zorvik::screenrec {
namespace {

constexpr std::uint64_t kEmptySpeechMs = 800;
// Applies to texts that are not empty; an empty one returns its shorter 800 ms before this minimum
// is used.
constexpr std::uint64_t kMinSpeechMs = 1200;
constexpr std::uint64_t kDefaultPadMs = 400;
constexpr double kLettersPerSecond = 14;
constexpr double kPauseMs = 120;
constexpr std::size_t kProgressSayChars = 40;

// Thai vowel marks written above or below a consonant, and the tone and other combining marks:
// spoken as part of the letter they sit on.
bool thai_mark(char32_t cp) {
  // U+0E33 (sara am) lies outside these ranges, so it counts as a letter of its own.
  return cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
}

// Punctuation not listed here, such as quotes and hyphens, is counted as a letter by
// estimate_speech_ms.
bool pause_mark(char32_t cp) {
  return cp == U'!' || cp == U',' || cp == U'.' || cp == U':' || cp == U';' || cp == U'?' ||
         cp == 0x2026;
}

// The scale is a power of ten, one zero for each decimal kept: 1.23456 with 1000 gives 1.235.
double round_to(double value, double scale) {
  return std::round(value * scale) / scale;
}

double clamp_between(double value, double low, double high) {
  return std::min(std::max(value, low), high);
}

nlohmann::ordered_json target_json(const Target& target) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (target.role) {
    out["role"] = *target.role;
  }
  if (target.name) {
    out["name"] = *target.name;
  }
  if (target.text) {
    out["text"] = *target.text;
  }
  if (target.nth) {
    out["nth"] = *target.nth;
  }
  return out;
}

nlohmann::ordered_json action_json(const Action& action) {
  static constexpr std::string_view kTypes[] = {"none",   "click",    "fill", "press",
                                                "scroll", "navigate", "wait"};
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // The names stand in the order of ActionKind's values, which the index takes to begin at 1. A
  // new or moved kind needs the same change in kTypes, or steps get the wrong type or read past
  // the array.
  out["type"] = kTypes[static_cast<std::size_t>(action.kind) - 1];
  switch (action.kind) {
    case ActionKind::none:
      break;
    case ActionKind::click:
      // A missing target is written as an empty object instead of being read while unset.
      out["target"] = target_json(action.target.value_or(Target{}));
      break;
    case ActionKind::fill:
      out["target"] = target_json(action.target.value_or(Target{}));
      out["value"] = action.value;
      break;
    case ActionKind::press:
      out["key"] = action.key;
      break;
    case ActionKind::scroll:
      if (action.target) {
        out["target"] = target_json(*action.target);
      }
      if (action.dy) {
        out["dy"] = *action.dy;
      }
      break;
    case ActionKind::navigate:
      out["url"] = action.url;
      break;
    case ActionKind::wait:
      if (action.target) {
        out["target"] = target_json(*action.target);
      }
      if (action.ms) {
        out["ms"] = *action.ms;
      }
      break;
  }
  return out;
}

}  // namespace

std::uint64_t estimate_speech_ms(std::string_view say) {
  const std::string text = core::trim_unicode(say);
  // Trimming comes first, so a text of nothing but white space counts as empty.
  if (text.empty()) {
    return kEmptySpeechMs;
  }
  // Invalid bytes are replaced before the loop, which can then step through whole code points.
  const std::string valid = core::utf8_lossy(text);
  std::uint64_t pauses = 0;
  std::uint64_t letters = 0;
  for (std::size_t i = 0; i < valid.size();) {
    const char32_t cp = core::next_code_point(valid, i);
    if (core::is_unicode_space(cp) || pause_mark(cp)) {
      ++pauses;
    } else if (!thai_mark(cp)) {
      ++letters;
    }
  }
  // With 42 letters and 5 pauses this gives 600 + 3000 = 3600 ms. "Open the page." has 11 letters
  // and 3 pauses, about 1146 ms, and is raised to 1200. A comma followed by a space counts as two
  // pauses.
  const double ms = static_cast<double>(pauses) * kPauseMs +
                    static_cast<double>(letters) / kLettersPerSecond * 1000.0;
  return std::max(static_cast<std::uint64_t>(std::llround(ms)), kMinSpeechMs);
}

StepPacing step_pacing(const Step& step) {
  StepPacing pacing;
  pacing.estimated = !step.duration_ms.has_value();
  // A given duration is taken as it stands, even below the minimum that estimates are raised to.
  pacing.speech_ms = step.duration_ms ? *step.duration_ms : estimate_speech_ms(step.say);
  pacing.pad_ms = step.pad_ms.value_or(kDefaultPadMs);
  return pacing;
}

RectF target_box(const RecordLayout& layout, const RectF& css) {
  const RectF& screen = layout.screen;
  // A viewport side of 0 gives a factor of 0, which avoids the division and shrinks the box to
  // nothing on that axis.
  const double kx = layout.viewport_w == 0 ? 0 : screen.w / layout.viewport_w;
  const double ky = layout.viewport_h == 0 ? 0 : screen.h / layout.viewport_h;
  // Both edges are clamped before the width is taken, so a part outside is cut off and not shifted
  // in. With a screen at x 100, 800 wide, and a viewport of 400, a box at x -10, 60 wide, has
  // edges -20 and 100, cut to 0 and 100: the result is x 100, w 100.
  const double x0 = clamp_between(kx * css.x, 0, screen.w);
  const double y0 = clamp_between(ky * css.y, 0, screen.h);
  const double x1 = clamp_between(kx * (css.x + css.w), 0, screen.w);
  const double y1 = clamp_between(ky * (css.y + css.h), 0, screen.h);
  return RectF{round_to(screen.x + x0, 10), round_to(screen.y + y0, 10), round_to(x1 - x0, 10),
               round_to(y1 - y0, 10)};
}

const core::record::Table& TimelineStep::fields() {
  namespace record = core::record;
  using record::Empty;
  static constexpr record::Field kFields[] = {
      record::written<&TimelineStep::index>("index"),
      record::written<&TimelineStep::id>("id", Empty::omit),
      record::written<&TimelineStep::start>("start"),
      record::written<&TimelineStep::end>("end"),
      record::written<&TimelineStep::say>("say"),
      record::written<&TimelineStep::action>("action"),
      record::written<&TimelineStep::speech_ms>("speechMs"),
      record::written<&TimelineStep::speech_estimated>("speechEstimated"),
      record::written<&TimelineStep::target_css>("targetCss", Empty::omit),
      record::written<&TimelineStep::target_box>("targetBox", Empty::omit),
      record::written<&TimelineStep::url>("url"),
  };
  static constexpr record::Table kTable{"TimelineStep", kFields};
  return kTable;
}

const core::record::Table& RecordingTimeline::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&RecordingTimeline::version>("version"),
      record::written<&RecordingTimeline::url>("url"),
      record::written<&RecordingTimeline::layout>("layout"),
      record::written<&RecordingTimeline::fps>("fps"),
      record::written<&RecordingTimeline::duration>("duration"),
      record::written<&RecordingTimeline::mode>("mode"),
      record::written<&RecordingTimeline::steps>("steps"),
      record::written<&RecordingTimeline::echoed_writes>("echoedWrites"),
      record::written<&RecordingTimeline::frames_received>("framesReceived"),
      record::written<&RecordingTimeline::frames_duplicated>("framesDuplicated"),
      record::written<&RecordingTimeline::recorded_at>("recordedAt"),
  };
  static constexpr record::Table kTable{"RecordingTimeline", kFields};
  return kTable;
}

double video_duration(std::uint64_t frames, std::uint32_t fps) {
  if (fps == 0) {
    return 0;
  }
  // 100 frames at 30 fps give 3.333.
  return round_to(static_cast<double>(frames) / fps, 1000);
}

// Must run once per timeline, since a second run would subtract the origin again. With origin 1000
// and duration 10, steps at 1000.5 to 1003 and 1004 to 1009 first become 0.5 to 3 and 4 to 9, then
// 0.5 to 4 and 4 to 10. The first start is not pulled back to 0.
void rebase_timeline(std::vector<TimelineStep>& steps, double origin, double duration) {
  const double limit = std::max(duration, 0.0);
  const auto moved = [&](double wall) {
    return round_to(std::min(limit, std::max(0.0, wall - origin)), 1000);
  };
  for (auto& step : steps) {
    step.start = moved(step.start);
    step.end = moved(step.end);
  }
  // Needs a pass of its own, because each end is read from a start that must already be on the
  // video's axis.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double next = i + 1 < steps.size() ? steps[i + 1].start : duration;
    // The maximum keeps a step from ending before it starts if the next start, or the duration, is
    // smaller.
    steps[i].end = std::max(steps[i].start, next);
  }
}

std::string utc_timestamp_at(std::uint64_t unix_seconds) {
  using namespace std::chrono;
  // The cap keeps the cast to a signed 64-bit count from turning negative.
  const sys_seconds time{seconds(static_cast<std::int64_t>(
      std::min<std::uint64_t>(unix_seconds, std::numeric_limits<std::int64_t>::max() / 2)))};
  // Splits the time into a date and a time of day: 86,461 seconds are one day and 61 seconds,
  // 1970-01-02T00:01:01Z.
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

std::string utc_timestamp() {
  return utc_timestamp_at(core::now_unix_secs());
}

// A timeline that cannot be written comes back as "{}" and not as an error.
std::string serialize_timeline(const RecordingTimeline& timeline) {
  return core::record::write_text(timeline,
                                  core::record::TextForm{.indent = 2, .replace_invalid = true})
      .value_or("{}");
}

std::string serialize_steps(const std::vector<Step>& steps) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& step : steps) {
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    if (step.id) {
      item["id"] = *step.id;
    }
    item["say"] = step.say;
    item["action"] = action_json(step.action);
    // A highlight of false is written too, because leaving it out would mean that the action's own
    // target is marked.
    if (step.highlight) {
      if (const auto* flag = std::get_if<bool>(&*step.highlight)) {
        item["highlight"] = *flag;
      } else {
        item["highlight"] = target_json(std::get<Target>(*step.highlight));
      }
    }
    if (step.duration_ms) {
      item["durationMs"] = *step.duration_ms;
    }
    if (step.pad_ms) {
      item["padMs"] = *step.pad_ms;
    }
    out.push_back(std::move(item));
  }
  return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string step_progress_message(std::size_t index, std::size_t count, std::string_view say) {
  const std::string text = core::utf8_lossy(say);
  std::size_t chars = 0;
  std::size_t cut = text.size();
  for (std::size_t i = 0; i < text.size();) {
    // Tested before the next code point is read, so the cut falls between two of them, and a text
    // of exactly 40 is shown whole without the ellipsis.
    if (chars == kProgressSayChars) {
      cut = i;
      break;
    }
    (void)core::next_code_point(text, i);
    ++chars;
  }
  const std::string shown = cut < text.size() ? text.substr(0, cut) + "…" : text;
  return fmt::format(texts::kStepCaption, index + 1, count, shown);
}

double step_progress_pct(std::size_t index, std::size_t count) {
  // A count of 0 is taken as 1 to avoid dividing by zero. Index 3 of 4 gives 10 + 78 × 0.75 =
  // 68.5, and the highest value is 88.
  const double n = static_cast<double>(std::max<std::size_t>(count, 1));
  return 10 + 78 * std::min(1.0, std::max(0.0, static_cast<double>(index) / n));
}

}  // namespace zorvik::screenrec
