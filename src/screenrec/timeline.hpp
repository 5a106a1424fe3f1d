// Where a recording's steps fall in its video. A step is held on screen at least as long as its
// narration takes to speak (given, or estimated from the text); while the run plays, each step's
// start and end are wall-clock seconds, and once the capture has stopped they are moved onto the
// video's own time axis so that the steps tile it. Also the two files that describe a
// recording: `timeline.json` (the timeline) and `steps.json` (the script as it was played).
#pragma once

#include "screenrec/layout.hpp"
#include "screenrec/script.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::screenrec {

// The narration length of a `say` text, in milliseconds: 14 counted letters a second, 120 ms a
// pause (white space, punctuation), Thai marks above or below a letter not counted; 800 for an
// empty text, otherwise at least 1200.
std::uint64_t estimate_speech_ms(std::string_view say);

// How long a step is held: its narration (given or estimated) and the pause after it.
struct StepPacing {
  std::uint64_t speech_ms = 0;
  std::uint64_t pad_ms = 0;
  bool estimated = true;  // `speech_ms` came from the text
};
StepPacing step_pacing(const Step& step);

// The marked element's box (CSS pixels of the page) in output-video pixels, cut at the screen's
// edges, each value rounded to one decimal.
RectF target_box(const RecordLayout& layout, const RectF& css);

struct TimelineStep {
  std::uint64_t index = 0;
  std::optional<std::string> id;
  double start = 0;  // wall-clock seconds while playing, video seconds once rebased
  double end = 0;
  std::string say;
  ActionKind action = ActionKind::none;
  std::uint64_t speech_ms = 0;
  bool speech_estimated = true;
  std::optional<RectF> target_css;
  std::optional<RectF> target_box;
  std::string url;
  static const core::record::Table& fields();
};

struct RecordingTimeline {
  std::uint32_t version = 1;
  std::string url;
  RecordLayout layout;
  std::uint32_t fps = 30;
  double duration = 0;
  RecordMode mode = RecordMode::rehearsal;
  std::vector<TimelineStep> steps;
  std::uint64_t echoed_writes = 0;
  std::uint64_t frames_received = 0;
  std::uint64_t frames_duplicated = 0;
  std::string recorded_at;
  static const core::record::Table& fields();
};

// The length of a video of `frames` pictures at `fps`, in seconds to the millisecond.
double video_duration(std::uint64_t frames, std::uint32_t fps);

// Moves every step onto the video's axis (`origin`, the first frame's wall-clock time, is 0 and
// nothing lies past `duration`), then closes the gaps: each step ends where the next begins and
// the last runs to the end of the video.
void rebase_timeline(std::vector<TimelineStep>& steps, double origin, double duration);

// "YYYY-MM-DDTHH:MM:SSZ" of whole seconds since 1970; the current time without an argument.
std::string utc_timestamp();
std::string utc_timestamp_at(std::uint64_t unix_seconds);

// Pretty JSON (two-space indentation) of the two files.
std::string serialize_timeline(const RecordingTimeline& timeline);
std::string serialize_steps(const std::vector<Step>& steps);

// The progress line of step `index` of `count`: "ขั้นที่ i/n: say", a say text past 40 characters
// cut to 40 and "…".
std::string step_progress_message(std::size_t index, std::size_t count, std::string_view say);
// 10 + 78 × i / n, i clamped to 0..n.
double step_progress_pct(std::size_t index, std::size_t count);

}  // namespace zorvik::screenrec
