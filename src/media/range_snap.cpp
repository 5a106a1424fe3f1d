/*
 * Moves the two ends of a time range, in seconds, onto word boundaries. snap_range keeps the timed
 * words, orders them by start, finds the first and last ones the range touches, and pads them
 * without running into their neighbours. The fields functions bind the record members to their
 * outside names.
 */
#include "media/range_snap.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <vector>

namespace zorvik::media {
namespace {

double round_millis(double seconds) {
  // std::round rounds half away from zero.
  return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

const core::record::Table& SnapWord::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&SnapWord::text>("text"),       record::required<&SnapWord::start>("start"),
      record::required<&SnapWord::end>("end"),         record::required<&SnapWord::type>("type"),
      record::optional<&SnapWord::speaker>("speaker"),
  };
  static constexpr record::Table kTable{"SnapWord", kFields};
  return kTable;
}

const core::record::Table& SnapOptions::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&SnapOptions::lead_ms>("leadMs"),
      record::defaulted<&SnapOptions::tail_ms>("tailMs"),
      record::optional<&SnapOptions::source_duration>("sourceDuration"),
  };
  static constexpr record::Table kTable{"SnapOptions", kFields};
  return kTable;
}

const core::record::Table& SnappedRange::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SnappedRange::start>("start"),
      record::written<&SnappedRange::end>("end"),
  };
  static constexpr record::Table kTable{"SnappedRange", kFields};
  return kTable;
}

bool is_timed_word(const SnapWord& word) {
  // Words of zero or negative length are dropped, so every word kept covers some time.
  return word.type == "word" && word.end > word.start;
}

std::optional<SnappedRange> snap_range(std::span<const SnapWord> words, double start, double end,
                                       const SnapOptions& options) {
  // Negative padding counts as 0, so it cannot cut into a word.
  const double lead = std::max(options.lead_ms, 0.0) / 1000.0;
  const double tail = std::max(options.tail_ms, 0.0) / 1000.0;

  std::vector<const SnapWord*> timed;
  for (const auto& word : words) {
    if (is_timed_word(word)) {
      timed.push_back(&word);
    }
  }
  std::stable_sort(timed.begin(), timed.end(), [](const SnapWord* a, const SnapWord* b) {
    return std::strong_order(a->start, b->start) < 0;
  });

  // With no words to snap to, the range comes back clamped but not rounded to milliseconds.
  if (timed.empty()) {
    SnappedRange range{std::max(start, 0.0), end};
    if (options.source_duration) {
      range.end = std::min(end, *options.source_duration);
    }
    return range;
  }

  // A word that ends exactly at the range's start is not touched by it.
  const auto first_it = std::find_if(timed.begin(), timed.end(),
                                     [start](const SnapWord* word) { return word->end > start; });
  if (first_it == timed.end()) {
    return std::nullopt;
  }
  const auto first = static_cast<std::size_t>(first_it - timed.begin());
  std::optional<std::size_t> last;
  // The test comes before the decrement, so the unsigned index visits 0 and then stops.
  for (std::size_t i = timed.size(); i-- > 0;) {
    if (timed[i]->start < end) {
      last = i;
      break;
    }
  }
  // The range lies in a gap: with words at 1.0-1.5 and 2.0-2.5, the range 1.6-1.9 gives first 1
  // and last 0.
  if (!last || *last < first) {
    return std::nullopt;
  }

  const SnapWord& first_word = *timed[first];
  const SnapWord& last_word = *timed[*last];
  const double previous_end = first == 0 ? 0.0 : timed[first - 1]->end;
  // An overlapping next word may start before the last word ends; the larger value keeps the last
  // word whole.
  const double next_limit = *last + 1 == timed.size()
                                ? std::numeric_limits<double>::infinity()
                                : std::max(timed[*last + 1]->start, last_word.end);

  // The lead stops at the previous word's end: start 1.0, lead 0.1 and previous end 0.95 give
  // 0.95. If the previous word runs on to 1.2, the inner minimum gives 1.0, so the first word is
  // not cut.
  double snapped_start =
      std::max(first_word.start - lead, std::min(previous_end, first_word.start));
  snapped_start = std::max(snapped_start, 0.0);
  double snapped_end = std::min(last_word.end + tail, next_limit);
  // Applied last, so neither the tail nor a word's own end passes the source's duration.
  if (options.source_duration) {
    snapped_end = std::min(snapped_end, *options.source_duration);
  }
  return SnappedRange{round_millis(snapped_start), round_millis(snapped_end)};
}

}  // namespace zorvik::media
