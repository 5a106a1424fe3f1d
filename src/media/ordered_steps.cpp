#include "media/ordered_steps.hpp"

#include "core/jobs.hpp"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

namespace zorvik::media {
namespace {

struct Outcome {
  bool done = false;
  bool kept = false;
  core::Status status;
  std::exception_ptr thrown;
};

// The workers and what they found. Leaving it, by any way, stops what still runs, waits for it
// and discards every step that was not kept, so nothing a stopped step made outlives the call.
class StepPool {
 public:
  StepPool(std::vector<OrderedStep>& steps, std::size_t limit, const core::CancelFlag& cancel)
      : steps_(steps), outcomes_(steps.size()), stops_(steps.size()) {
    // A job's cancel reaches every running child through the steps' own flags.
    forward_cancel_ = cancel.on_cancel([this] { stop_from(0); });
    const std::size_t count = std::min(limit, steps.size());
    workers_.reserve(count);
    try {
      for (std::size_t k = 0; k < count; ++k) {
        workers_.emplace_back([this] { work(); });
      }
    } catch (...) {
      finish();
      throw;
    }
  }

  StepPool(const StepPool&) = delete;
  StepPool& operator=(const StepPool&) = delete;

  ~StepPool() { finish(); }

  // Waits for step k to end and answers what it found.
  Outcome& wait(std::size_t k) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return outcomes_[k].done; });
    return outcomes_[k];
  }

 private:
  // Stops step `first` and every step after it: those that run end, the others never start.
  void stop_from(std::size_t first) {
    {
      std::lock_guard lock(mutex_);
      first_stopped_ = std::min(first_stopped_, first);
    }
    for (std::size_t k = first; k < stops_.size(); ++k) {
      stops_[k].set();
    }
  }

  void finish() {
    stop_from(0);
    for (auto& worker : workers_) {
      worker.join();
    }
    forward_cancel_ = core::CancelSubscription();
    for (std::size_t k = 0; k < steps_.size(); ++k) {
      if (!outcomes_[k].kept && steps_[k].discard) {
        steps_[k].discard();
      }
    }
  }

  void work() {
    while (true) {
      std::size_t k = 0;
      bool stopped = false;
      {
        std::lock_guard lock(mutex_);
        if (next_ == steps_.size()) {
          return;
        }
        k = next_++;
        stopped = k >= first_stopped_;
      }
      Outcome outcome;
      outcome.done = true;
      if (stopped) {
        outcome.status = std::unexpected(core::cancelled_error());
      } else {
        try {
          outcome.status = steps_[k].run(stops_[k].flag());
        } catch (...) {
          outcome.thrown = std::current_exception();
        }
      }
      // Whichever step wins, none after a failed one is kept: they need not run on.
      if (!stopped && (!outcome.status || outcome.thrown)) {
        stop_from(k + 1);
      }
      {
        std::lock_guard lock(mutex_);
        outcomes_[k] = std::move(outcome);
      }
      changed_.notify_all();
    }
  }

  std::vector<OrderedStep>& steps_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Outcome> outcomes_;
  std::size_t next_ = 0;
  std::size_t first_stopped_ = SIZE_MAX;
  std::vector<core::CancelSource> stops_;
  core::CancelSubscription forward_cancel_;
  std::vector<std::thread> workers_;
};

}  // namespace

std::size_t default_child_limit() {
  // The processors this process may run on (a container or `taskset` may allow fewer than the
  // machine has), else those the machine has.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    if (const int count = CPU_COUNT(&allowed); count > 0) {
      return static_cast<std::size_t>(count);
    }
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

core::Status run_steps_in_order(std::vector<OrderedStep> steps, std::size_t limit,
                                const core::CancelFlag& cancel) {
  StepPool pool(steps, limit == 0 ? default_child_limit() : limit, cancel);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (steps[k].begin) {
      steps[k].begin();
    }
    Outcome& outcome = pool.wait(k);
    if (outcome.thrown) {
      std::rethrow_exception(outcome.thrown);
    }
    if (!outcome.status) {
      return outcome.status;
    }
    if (cancel.is_set()) {
      return std::unexpected(core::cancelled_error());
    }
    if (steps[k].keep) {
      if (auto kept = steps[k].keep(); !kept) {
        return kept;
      }
    }
    outcome.kept = true;
  }
  return {};
}

}  // namespace zorvik::media
