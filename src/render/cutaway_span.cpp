/*
 * Maps a stretch of output time back to source time by walking the ranges in list order with a
 * running output position, and answers from the first range that holds the whole stretch.
 */
#include "render/cutaway_span.hpp"

#include <algorithm>
#include <cmath>

namespace zorvik::render {

namespace {

constexpr double kTolerance = 0.002;

double round_millis(double seconds) {
  const double rounded = std::round(seconds * 1000.0) / 1000.0;
  return rounded == 0 ? 0.0 : rounded;
}

}  // namespace

const core::record::Table& CutawaySpan::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CutawaySpan::source>("source"),
      record::written<&CutawaySpan::start>("start"),
      record::written<&CutawaySpan::end>("end"),
  };
  static constexpr record::Table kTable{"CutawaySpan", kFields};
  return kTable;
}

std::optional<CutawaySpan> cutaway_span(const Edl& edl, double start_in_output, double duration) {
  if (!std::isfinite(start_in_output) || start_in_output < 0 || !std::isfinite(duration) ||
      !(duration > 0)) {
    return std::nullopt;
  }
  double output_start = 0;
  for (const Range& range : edl.ranges) {
    const double output_end = output_start + range.end - range.start;
    // With ranges 10–14 and 30–35, a start of 5 lasting 2 misses the first (0–4) and fits the
    // second (4–9), giving 31 to 33.
    if (output_start <= start_in_output + kTolerance &&
        start_in_output + duration <= output_end + kTolerance) {
      // A start slightly before the range counts as its beginning, and the end below is capped at
      // the range's own.
      const double start = range.start + std::max(start_in_output - output_start, 0.0);
      return CutawaySpan{.source = range.source,
                         .start = round_millis(start),
                         .end = round_millis(std::min(start + duration, range.end))};
    }
    output_start = output_end;
  }
  return std::nullopt;
}

}  // namespace zorvik::render
