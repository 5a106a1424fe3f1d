// The values an export timeline must hold before an export touches the disk: the reader only
// checks form, this judges what the exporters can turn into a project. It stops at the first
// rule that fails and names the piece by its 1-based place in its list, in Thai. Reads no file.
#pragma once

#include "export/export_timeline.hpp"

#include <optional>
#include <string>

namespace zorvik::exports {

// The most pieces (main clips, b-roll, sound clips, captions, keyword pictures) one timeline
// may hold.
inline constexpr std::size_t kMaxTimelinePieces = 5000;

// The latest time, and the longest length, a timeline may name (seconds): a day. Every time is
// later turned into frames, microseconds and exact fractions whose sums must stay well inside 64
// bits; a finite but absurd value (1e300 s) would overflow them into garbage.
inline constexpr double kMaxTimelineSeconds = 86400;

// The largest text size in pixels (the largest frame side): sizes are rounded to whole numbers.
inline constexpr double kMaxTextPx = 16384;

// Nothing when the timeline can be exported, else the Thai message of the first failed rule.
std::optional<std::string> validate_export_timeline(const ExportTimeline& timeline);

// The sum over the main clips of max(end − start, 0), in list order from −0.
double export_cut_length(const ExportTimeline& timeline);

}  // namespace zorvik::exports
