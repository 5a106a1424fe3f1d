#include "media/matte_progress.hpp"

#include <cmath>
#include <utility>

namespace zorvik::media {

MatteProgressSink matte_job_progress(core::JobProgress progress) {
  return [progress = std::move(progress)](std::string_view phase, double fraction,
                                          std::optional<std::string> message) {
    // Written out rather than std::clamp so that a NaN passes through untouched.
    if (fraction < 0) {
      fraction = 0;
    } else if (fraction > 1) {
      fraction = 1;
    }
    // Adding a positive zero turns a negative zero into a positive one.
    const double pct = 100.0 * fraction + 0.0;
    progress.report(phase, pct, std::move(message));
  };
}

MatteProgressSink matte_scaled_progress(const MatteProgressSink& wrapped) {
  return [&wrapped](std::string_view phase, double fraction, std::optional<std::string> message) {
    if (phase == "done") {
      return;
    }
    wrapped(phase, fraction * 0.9, std::move(message));
  };
}

}  // namespace zorvik::media
