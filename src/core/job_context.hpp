// What a feature sees of the job it runs in: where its progress goes and the flag that asks it
// to stop. The command layer's job step builds one for each registered job, its progress going
// out as "media://progress"; a test builds one over a recording reporter and a cancel source it
// sets itself, with no registry and no event sink involved.
#pragma once

#include "core/cancel.hpp"
#include "core/jobs.hpp"

#include <string>

namespace zorvik::core {

struct JobContext {
  JobProgress progress;  // carries the job's identifier
  CancelFlag cancel;

  const std::string& job_id() const { return progress.job_id(); }
};

// The part of the job's bar one step reports into: the step's fraction f is `base + f × span`.
struct ProgressShare {
  double base = 0;
  double span = 0;

  double at(double fraction) const { return base + fraction * span; }
};

}  // namespace zorvik::core
