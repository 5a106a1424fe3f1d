// Snapping one cut range onto the spoken words it touches: a short lead before the first
// touched word and a short tail after the last, never reaching into the neighbouring words,
// rounded to whole milliseconds. Pure: reads no file, keeps no state.
#pragma once

#include "core/record.hpp"

#include <optional>
#include <span>
#include <string>

namespace zorvik::media {

// One transcript token as the front end sends it. Only `type`, `start` and `end` are read here.
struct SnapWord {
  std::string text;
  double start = 0;  // seconds
  double end = 0;
  std::string type;  // "word" for a spoken word; "spacing" and others are not timed words
  std::optional<std::string> speaker;

  // `text`, `start`, `end` and `type` are required, `speaker` may be missing or null.
  static const core::record::Table& fields();
};

struct SnapOptions {
  double lead_ms = 50;  // negative counts as 0
  double tail_ms = 80;
  std::optional<double> source_duration;  // seconds; caps the snapped end when given

  // {leadMs?, tailMs?, sourceDuration?}; an absent key keeps its default, unknown keys are
  // ignored.
  static const core::record::Table& fields();
};

struct SnappedRange {
  double start = 0;
  double end = 0;

  // {"start", "end"} in that order.
  static const core::record::Table& fields();
};

// A spoken word with a positive length.
bool is_timed_word(const SnapWord& word);

// The snapped range, or nothing when [start, end] touches no timed word. Without any timed word
// the range itself comes back, its start at least 0 and its end capped by the source duration.
std::optional<SnappedRange> snap_range(std::span<const SnapWord> words, double start, double end,
                                       const SnapOptions& options);

}  // namespace zorvik::media
