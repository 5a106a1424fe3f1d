// How a long command opens its job, in one step: the project folder checked, the job's
// identifier taken from the call or made, the job registered (under the canonical project
// folder, so that a storage move waits for it or cancels it) and its `core::JobContext` built
// over the call's event sink. The handler keeps the open job while the feature runs with its
// context; the registration ends when the handler returns. Features never register jobs.
//
//   auto job = open_project_job(call.events(), args.project_dir,
//                               JobId::or_new(args.job_id, "vscan"));
//   if (!job) {
//     return job.error();
//   }
//   auto scan = visual_scan_for(job->project(), args.hash, job->context().cancel);
//
// The failures come in the order of the steps: the project folder (`files::require_project_dir`),
// then the registration (a malformed identifier, one that runs already, a storage move in
// progress). A command that checks something of its own between the two (an audio file inside
// the project, a link's address) calls the two halves, `job_project_folder` and `open_job`.
#pragma once

#include "core/app_error.hpp"
#include "core/event_sink.hpp"
#include "core/job_context.hpp"
#include "core/jobs.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::commands {

// The identifier a job runs under. It holds views into the call's arguments.
class JobId {
 public:
  // A required `jobId`, used as the call gave it: a malformed one is refused at registration.
  static JobId as_given(std::string_view id) { return JobId(id, std::nullopt, {}); }
  // An optional `jobId`: the call's when present and not empty, else
  // "<prefix>-<nanoseconds since 1970>".
  static JobId or_new(const std::optional<std::string>& given, std::string_view prefix) {
    return JobId(given ? std::optional<std::string_view>(*given) : std::nullopt, prefix, {});
  }
  // The same with the feature's own maker of a new identifier (one named after what the job
  // fetches, or unique within the process), called only when the call gave none.
  static JobId or_new(const std::optional<std::string>& given, std::function<std::string()> make) {
    return JobId(given ? std::optional<std::string_view>(*given) : std::nullopt, std::nullopt,
                 std::move(make));
  }

  // Made when the job registers, after the checks before it.
  std::string resolve() const;

 private:
  JobId(std::optional<std::string_view> given, std::optional<std::string_view> prefix,
        std::function<std::string()> make)
      : given_(given), prefix_(prefix), make_(std::move(make)) {}
  std::optional<std::string_view> given_;
  // Neither: `given_` is the identifier as it is.
  std::optional<std::string_view> prefix_;
  std::function<std::string()> make_;
};

// A registered job: what its feature is handed, and the registration, which ends with it.
class OpenJob {
 public:
  OpenJob(core::JobGuard guard, core::JobContext context, std::filesystem::path project)
      : guard_(std::move(guard)), context_(std::move(context)), project_(std::move(project)) {}

  const core::JobContext& context() const { return context_; }
  // The checked project folder the job works in; empty for a job in no project.
  const std::filesystem::path& project() const { return project_; }

 private:
  core::JobGuard guard_;
  core::JobContext context_;
  std::filesystem::path project_;
};

// The whole step for a command whose job works in `project_dir`.
core::Result<OpenJob> open_project_job(const std::shared_ptr<core::EventSink>& events,
                                       std::string_view project_dir, const JobId& id);

// Its first half: the project folder, as `files::require_project_dir` answers it.
core::Result<std::filesystem::path> job_project_folder(std::string_view project_dir);

// Its second half, and the whole step for a job in no project (a model download): registers the
// job (under `project_folder` in `core::canonical_or_self` form when there is one, checked
// already) and builds its context, whose progress goes to `events` as "media://progress".
core::Result<OpenJob> open_job(const std::shared_ptr<core::EventSink>& events, const JobId& id,
                               std::optional<std::filesystem::path> project_folder);

// `open_job`, then `body` with the job's context while it is registered: for a feature that
// needs its job only part of the time (the sample download, when its file is not in place yet)
// and so is handed this to call.
core::Status run_job(const std::shared_ptr<core::EventSink>& events, const JobId& id,
                     std::optional<std::filesystem::path> project_folder,
                     const std::function<core::Status(const core::JobContext&)>& body);

}  // namespace zorvik::commands
