/*
 * Keeps the running jobs in one mutex-guarded table keyed by identifier and shapes the progress
 * they report. `job_register` adds an entry and returns a guard whose destructor removes it.
 * Cancelling only sets the entry's flag; the entry stays until the job drops its guard, which is
 * what `wait_for_jobs_under` waits for. Progress passes through `JobProgress::report` to a sink,
 * and the app's sink stores it in the entry before emitting it.
 */
#include "core/jobs.hpp"

#include "core/beneath.hpp"
#include "core/clock.hpp"
#include "core/core_errors.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace zorvik::core {
namespace {

struct JobEntry {
  // Empty for a job registered without a folder; the gate and the functions that search by folder
  // skip such a job.
  std::optional<std::filesystem::path> project_folder;
  CancelSource source;
  // The last progress the app's reporter sent, for a page that attaches to the job later.
  std::optional<std::string> phase;
  double pct = 0;
};

struct JobRegistry {
  std::mutex mutex;
  std::unordered_map<std::string, JobEntry> entries;
  std::condition_variable job_ended;  // told each time an entry is removed
};

// Process-wide and never destroyed: guards may be dropped by threads still running at exit.
JobRegistry& registry() {
  static auto* instance = new JobRegistry();
  return *instance;
}

// Atomic because `set_project_job_gate` stores it without taking the registry mutex.
std::atomic<ProjectJobGate> g_project_job_gate{nullptr};

}  // namespace

bool is_valid_job_id(std::string_view id) {
  if (id.empty() || id.size() > 64) {
    return false;
  }
  for (const char ch : id) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
    if (!ok) {
      return false;
    }
  }
  return true;
}

JobGuard::JobGuard(std::string id, CancelFlag flag) : id_(std::move(id)), flag_(std::move(flag)) {}

// The exchange leaves the source's identifier surely empty, which a plain string move does not
// promise; otherwise the source's destructor could remove the entry the new guard now stands for.
JobGuard::JobGuard(JobGuard&& other) noexcept
    : id_(std::exchange(other.id_, std::string())), flag_(other.flag_) {}

JobGuard::~JobGuard() {
  if (id_.empty()) {
    return;
  }
  auto& reg = registry();
  {
    std::lock_guard lock(reg.mutex);
    reg.entries.erase(id_);
  }
  // Notified after the mutex is released, so a woken waiter can take it at once.
  reg.job_ended.notify_all();
}

Result<JobGuard> job_register(std::string_view id,
                              std::optional<std::filesystem::path> project_folder) {
  if (!is_valid_job_id(id)) {
    return std::unexpected(errors::invalid_job_id());
  }
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  // The gate runs with the registry mutex held, so it must not call anything here that locks it,
  // such as `running_job_count`: the mutex is not recursive.
  if (const auto gate = g_project_job_gate.load(); project_folder && gate != nullptr) {
    if (auto refusal = gate()) {
      return std::unexpected(std::move(*refusal));
    }
  }
  // An existing entry is left untouched, so a second job under the same identifier is refused
  // while the first keeps its folder, flag and progress.
  auto [it, inserted] = reg.entries.try_emplace(std::string(id));
  if (!inserted) {
    return std::unexpected(errors::job_busy(id));
  }
  it->second.project_folder = std::move(project_folder);
  return JobGuard(std::string(id), it->second.source.flag());
}

void set_project_job_gate(ProjectJobGate gate) {
  g_project_job_gate.store(gate);
}

bool cancel_job(std::string_view id) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  const auto it = reg.entries.find(std::string(id));
  if (it == reg.entries.end()) {
    return false;
  }
  it->second.source.set();
  return true;
}

std::size_t cancel_jobs_under(const std::filesystem::path& folder) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  // Counts matching entries, including a job that was cancelled earlier but has not ended yet.
  std::size_t found = 0;
  for (auto& [id, entry] : reg.entries) {
    if (entry.project_folder && path_within(*entry.project_folder, folder)) {
      entry.source.set();
      ++found;
    }
  }
  return found;
}

std::size_t wait_for_jobs_under(const std::filesystem::path& folder,
                                std::chrono::milliseconds timeout) {
  auto& reg = registry();
  // Reads the entries without locking, so it may run only while `lock` below is held; `wait_for`
  // holds it whenever it tests the predicate.
  const auto count = [&] {
    return static_cast<std::size_t>(std::ranges::count_if(reg.entries, [&](const auto& item) {
      return item.second.project_folder && path_within(*item.second.project_folder, folder);
    }));
  };
  std::unique_lock lock(reg.mutex);
  // The predicate is tested before the first wait, so with no matching job this returns 0 at once,
  // and a zero timeout gives a plain count. A matching job registered during the wait is counted
  // too.
  reg.job_ended.wait_for(lock, timeout, [&] { return count() == 0; });
  return count();
}

std::size_t running_job_count() {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  return reg.entries.size();
}

const record::Table& RunningJob::fields() {
  static constexpr record::Field kFields[] = {
      record::written<&RunningJob::id>("jobId"),
      record::written<&RunningJob::phase>("phase"),
      record::written<&RunningJob::pct>("pct"),
  };
  static constexpr record::Table kTable{"RunningJob", kFields};
  return kTable;
}

std::vector<RunningJob> running_jobs_under(const std::filesystem::path& folder) {
  auto& reg = registry();
  std::vector<RunningJob> found;
  {
    std::lock_guard lock(reg.mutex);
    for (const auto& [id, entry] : reg.entries) {
      if (entry.project_folder && path_within(*entry.project_folder, folder)) {
        found.push_back(RunningJob{.id = id, .phase = entry.phase, .pct = entry.pct});
      }
    }
  }
  // The map has no defined order, so the copies are sorted, after the lock is released.
  std::ranges::sort(found, {}, &RunningJob::id);
  return found;
}

AppError cancelled_error() {
  return errors::job_cancelled();
}

Status check_cancelled(const CancelFlag& flag) {
  if (flag.is_set()) {
    return std::unexpected(cancelled_error());
  }
  return {};
}

std::filesystem::path canonical_or_self(const std::filesystem::path& path) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(path, ec);
  // A path that cannot be resolved, such as one that does not exist, comes back as given, so a
  // relative one stays relative.
  return ec ? path : canonical;
}

std::string new_counted_id(std::string_view prefix) {
  static std::atomic<std::uint64_t> made{0};
  // `fetch_add` returns the value before the addition, hence the + 1. All prefixes share the
  // counter: a first call with "a" ends in 1, a following one with "b" in 2.
  return fmt::format("{}-{}-{}", prefix, unix_millis_now(), made.fetch_add(1) + 1);
}

std::string job_id_or_generate(const std::optional<std::string>& given, std::string_view prefix) {
  if (given && !given->empty()) {
    // Returned unchecked; `job_register` tests its form.
    return *given;
  }
  return fmt::format("{}-{}", prefix, unix_nanos_now());
}

// For example, 12.34 becomes 123.4, rounds to 123 and gives 12.3, while 120 is clamped to 100.
double normalize_pct(double pct) {
  // Tested before the clamp, which would let NaN through and turn positive infinity into 100.
  if (!std::isfinite(pct)) {
    return 0;
  }
  // std::round rounds half away from zero.
  return std::round(std::clamp(pct, 0.0, 100.0) * 10.0) / 10.0;
}

std::string progress_event_json(const ProgressEvent& event) {
  // The ordered type keeps the members as inserted; the plain one would sort them by name.
  nlohmann::ordered_json json;
  json["jobId"] = event.job_id;
  json["phase"] = event.phase;
  json["pct"] = event.pct;
  if (event.message) {
    json["message"] = *event.message;
  }
  // `dump` throws on a string that is not valid UTF-8, so the identifier, phase and message must
  // be valid.
  return json.dump();
}

JobProgress::JobProgress(std::string job_id, std::shared_ptr<const Sink> sink)
    : job_id_(std::move(job_id)), sink_(std::move(sink)) {}

void JobProgress::report(std::string_view phase, double pct,
                         std::optional<std::string> message) const {
  // Covers both a null pointer and an empty function, which would throw when called.
  if (!sink_ || !*sink_) {
    return;
  }
  (*sink_)(ProgressEvent{job_id_, std::string(phase), normalize_pct(pct), std::move(message)});
}

JobProgress job_progress_new(std::string job_id, JobProgress::Sink sink) {
  return JobProgress(std::move(job_id), std::make_shared<const JobProgress::Sink>(std::move(sink)));
}

namespace {

// Keeps the event on the job's entry, when the job is registered.
void note_progress(const ProgressEvent& event) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  // Looked up with `find` so that a report for an unregistered job does not create an entry that
  // no guard would remove.
  if (const auto it = reg.entries.find(event.job_id); it != reg.entries.end()) {
    it->second.phase = event.phase;
    it->second.pct = event.pct;
  }
}

}  // namespace

JobProgress job_progress_for_app(std::shared_ptr<EventSink> events, std::string job_id) {
  return job_progress_new(std::move(job_id),
                          [events = std::move(events)](const ProgressEvent& event) {
                            // Stored first, so a page that asks for the running jobs on receiving
                            // the event already finds this progress. The registry mutex is free
                            // again before `emit` runs, and without an event sink the progress is
                            // still stored.
                            note_progress(event);
                            if (events) {
                              events->emit(kMediaProgressEvent, progress_event_json(event));
                            }
                          });
}

}  // namespace zorvik::core
