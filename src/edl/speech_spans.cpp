/*
 * Reduces loose time spans to a sorted list of at most 200 within 0 and the total length, dropping
 * invalid ones and joining near neighbours.
 */
#include "edl/speech_spans.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>

namespace zorvik::edl {

namespace {

constexpr double kMergeGap = 1.15;
constexpr std::size_t kMaxSpans = 200;

std::vector<TimeSpan> merge_spans(const std::vector<TimeSpan>& sorted, double gap) {
  std::vector<TimeSpan> merged;
  for (const auto& span : sorted) {
    // Needs spans sorted by start. A gap of exactly 1.15 stays open.
    if (!merged.empty() && span.start - merged.back().end < gap) {
      // The larger end wins, so a span inside the previous one cannot shorten it.
      merged.back().end = std::max(merged.back().end, span.end);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

}  // namespace

std::vector<TimeSpan> clamp_merge_spans(const std::vector<TimeSpan>& spans, double total) {
  std::vector<TimeSpan> kept;
  for (const auto& span : spans) {
    // Comparisons with NaN would upset the clamping.
    if (!std::isfinite(span.start) || !std::isfinite(span.end)) {
      continue;
    }
    const TimeSpan clamped{std::max(span.start, 0.0), std::min(span.end, total)};
    if (clamped.end > clamped.start) {
      kept.push_back(clamped);
    }
  }
  std::ranges::stable_sort(kept, [](const TimeSpan& a, const TimeSpan& b) {
    return std::strong_order(a.start, b.start) < 0;
  });
  double gap = kMergeGap;
  auto merged = merge_spans(kept, gap);
  while (merged.size() > kMaxSpans) {
    // Widens the gap to 2.3, then 4.6, until few enough remain.
    gap *= 2;
    merged = merge_spans(merged, gap);
  }
  return merged;
}

}  // namespace zorvik::edl
