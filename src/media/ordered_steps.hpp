// Steps that run side by side but take effect one after another. Each step's work (usually one
// ffmpeg child writing a temporary file) runs on a worker thread, at most `limit` at once and
// started in the steps' order, while the caller's thread keeps the results strictly in that
// order. The outcome is the one the steps would have had run one after another: the first
// failure in order wins, the steps after it are stopped (their children killed) and whatever
// they made is thrown away.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"

#include <cstddef>
#include <functional>
#include <vector>

namespace zorvik::media {

struct OrderedStep {
  // On a worker thread. The flag is set when the job is cancelled or an earlier step failed.
  std::function<core::Status(const core::CancelFlag& stop)> run;
  // Optional, on the caller's thread: every earlier step is kept, this one's result not yet
  // looked at (the step's turn has come, as it would have started when run one at a time).
  std::function<void()> begin;
  // Optional, on the caller's thread once `run` succeeded: puts the result in place.
  std::function<core::Status()> keep;
  // Optional, on the caller's thread for every step that was not kept (also one stopped before
  // it ran), once no step runs any more: removes what it left.
  std::function<void()> discard;
};

// The children a media pass runs at once unless told otherwise: one per processor this process
// may run on.
std::size_t default_child_limit();

// Runs every step with at most `limit` (at least 1; 0 means `default_child_limit`) running at
// once, and answers the first failure in order. A `cancel` set before a step is kept ends the
// whole run with `cancelled`, as the next child would have when run one at a time. Returns only
// when no step runs any more. An exception of a step is thrown again on the caller's thread at
// that step's turn.
core::Status run_steps_in_order(std::vector<OrderedStep> steps, std::size_t limit,
                                const core::CancelFlag& cancel);

}  // namespace zorvik::media
