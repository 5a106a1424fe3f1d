// The two progress adaptors between the matting run and its job's "media://progress" events:
// the job adaptor turns a fraction into the job's percentage; the scaling adaptor squeezes a
// run's fractions into the first nine tenths and keeps its "done" from the job, so the preview
// can report its own composing step and its own "done" afterwards.
#pragma once

#include "core/jobs.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::media {

// Phase (lent for the call), fraction done (nominally 0..1), optional message (handed over).
using MatteProgressSink =
    std::function<void(std::string_view phase, double fraction, std::optional<std::string>)>;

// Each call reports once through `progress`: the phase and message unchanged, the fraction
// clamped to 0..1 (NaN stays NaN, so it shows as 0) times 100. The sink owns `progress`.
MatteProgressSink matte_job_progress(core::JobProgress progress);

// Each call passes phase, 0.9 × fraction (unclamped) and message to `wrapped`, except the phase
// exactly "done", which is dropped. Holds a reference: `wrapped` must outlive the result.
MatteProgressSink matte_scaled_progress(const MatteProgressSink& wrapped);

}  // namespace zorvik::media
