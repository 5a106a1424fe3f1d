// The spoken words on the edited timeline: every transcribed word that falls inside a kept range,
// moved to where that range plays once the ranges are joined (bumpers, transitions and freezes
// do not shift it), for captions and keyword highlights.
#pragma once

#include "core/record.hpp"
#include "render/edl_names.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

struct TimelineWord {
  std::string text;
  double start = 0;  // timeline seconds, rounded to milliseconds
  double end = 0;    // never before `start`
  std::string type;
  std::optional<std::string> speaker;  // null when none
  std::string source;                  // the range's source key
  std::uint64_t range_index = 0;       // from 0

  bool operator==(const TimelineWord&) const = default;
  // text, start, end, type, speaker, source, rangeIndex.
  static const core::record::Table& fields();
};

// The context of the `io` error the command answers when the walk below fails to complete.
inline constexpr std::string_view kTimelineWordsReadContext = "อ่านคำบรรยาย";
// Reached before each source is looked up (a test makes the walk fail there).
inline constexpr std::string_view kTimelineWordsSourcePoint = "timeline-words-source";

// Words in range order, then transcript order; "spacing" entries left out; a word cut by a range
// edge shortened to the part inside. A source that is not imported, or has no readable
// transcript, gives no words but its ranges still take their time. Blocks on file reads.
std::vector<TimelineWord> timeline_words(const Edl& edl, const std::filesystem::path& project_dir);

}  // namespace zorvik::render
