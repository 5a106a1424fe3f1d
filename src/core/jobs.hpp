// Long work runs as a job: an identifier, an entry in the process-wide registry while it runs,
// a cancel flag, and progress reported as "media://progress".
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/event_sink.hpp"
#include "core/record.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core {

// 1 to 64 bytes, each an ASCII letter, digit, "-" or "_".
bool is_valid_job_id(std::string_view id);

// Held by a running job for its whole life; destroying it removes the job from the registry.
class JobGuard {
 public:
  JobGuard(std::string id, CancelFlag flag);
  JobGuard(JobGuard&& other) noexcept;
  JobGuard& operator=(JobGuard&&) = delete;
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;
  ~JobGuard();

  const std::string& id() const { return id_; }
  const CancelFlag& flag() const { return flag_; }

 private:
  std::string id_;  // empty once moved from
  CancelFlag flag_;
};

// `invalid_request` for a malformed identifier, `busy` when one with that identifier runs.
// `project_folder` is passed in `canonical_or_self` form by jobs that work inside a project.
Result<JobGuard> job_register(std::string_view id,
                              std::optional<std::filesystem::path> project_folder = std::nullopt);

// A check that every job registered with a project folder must pass, run under the registry
// lock: whoever changes what the check looks at and then counts the registered jobs (the storage
// move) sees either the job or its refusal, never neither. Null, the default, lets all start.
using ProjectJobGate = std::optional<AppError> (*)();
void set_project_job_gate(ProjectJobGate gate);

// Sets the flag of a running job; answers whether the identifier was registered.
bool cancel_job(std::string_view id);

// Sets the flag of every job whose project folder lies at or below `folder` (both in
// `canonical_or_self` form); answers how many were found.
std::size_t cancel_jobs_under(const std::filesystem::path& folder);

// Waits until no job whose project folder lies at or below `folder` is registered any more, or
// until `timeout` has passed; answers how many are still registered. The registry lock is not
// held while it waits: each job that ends wakes it to count again.
std::size_t wait_for_jobs_under(const std::filesystem::path& folder,
                                std::chrono::milliseconds timeout);

// How many jobs are registered right now.
std::size_t running_job_count();

// A registered job as a page that did not start it sees it: its identifier and the last progress
// it reported (none before its first report).
struct RunningJob {
  std::string id;
  std::optional<std::string> phase;
  double pct = 0;
  static const record::Table& fields();  // {"jobId","phase" (null before a report),"pct"}
};

// The jobs registered with a project folder at or below `folder` (`canonical_or_self` form), in
// the order of their identifiers.
std::vector<RunningJob> running_jobs_under(const std::filesystem::path& folder);

// `cancelled`, "ยกเลิกงานแล้ว" once the flag is set.
Status check_cancelled(const CancelFlag& flag);
AppError cancelled_error();

std::filesystem::path canonical_or_self(const std::filesystem::path& path);

// "<prefix>-<milliseconds since 1970>-<n>", n counting the identifiers this process made (from
// 1): unique within the process even when two are made in one millisecond.
std::string new_counted_id(std::string_view prefix);

// `given` when present and not empty, else "<prefix>-<nanoseconds since 1970>".
std::string job_id_or_generate(const std::optional<std::string>& given, std::string_view prefix);

struct ProgressEvent {
  std::string job_id;
  std::string phase;
  double pct = 0;
  std::optional<std::string> message;
};

// {"jobId","phase","pct","message"?} in that order.
std::string progress_event_json(const ProgressEvent& event);

// Clamped to 0..100, rounded half away from zero to one decimal; 0 for NaN and infinities.
double normalize_pct(double pct);

class JobProgress {
 public:
  using Sink = std::function<void(const ProgressEvent&)>;
  JobProgress(std::string job_id, std::shared_ptr<const Sink> sink);

  // Builds one event and hands it to the sink on the calling thread.
  void report(std::string_view phase, double pct,
              std::optional<std::string> message = std::nullopt) const;
  const std::string& job_id() const { return job_id_; }

 private:
  std::string job_id_;
  std::shared_ptr<const Sink> sink_;
};

JobProgress job_progress_new(std::string job_id, JobProgress::Sink sink);

// The reporter commands use: each event goes out as "media://progress" through `events`.
JobProgress job_progress_for_app(std::shared_ptr<EventSink> events, std::string job_id);

inline constexpr std::string_view kMediaProgressEvent = "media://progress";

}  // namespace zorvik::core
