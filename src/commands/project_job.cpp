/*
 * Carries a call from its folder and identifier to a registered job with a context. Each step
 * returns its error at once, so a refused folder registers nothing. `open_project_job` and
 * `run_job` both go through `open_job`.
 */
#include "commands/project_job.hpp"

#include "files/project_files.hpp"

namespace zorvik::commands {

// `given_` is a view, so the call's arguments must still be alive here.
std::string JobId::resolve() const {
  if (make_) {
    // An empty identifier counts as none: a given "" calls `make_`, a given "a1" is used.
    return given_ && !given_->empty() ? std::string(*given_) : make_();
  }
  // A missing identifier becomes an empty string here, which is left to the registration to judge.
  if (!prefix_) {
    return std::string(given_.value_or(std::string_view()));
  }
  return core::job_id_or_generate(given_ ? std::optional<std::string>(*given_) : std::nullopt,
                                  *prefix_);
}

core::Result<std::filesystem::path> job_project_folder(std::string_view project_dir) {
  return files::require_project_dir(project_dir);
}

core::Result<OpenJob> open_job(const std::shared_ptr<core::EventSink>& events, const JobId& id,
                               std::optional<std::filesystem::path> project_folder) {
  std::string job_id = id.resolve();
  auto guard = core::job_register(
      job_id,
      project_folder ? std::optional(core::canonical_or_self(*project_folder)) : std::nullopt);
  if (!guard) {
    return std::unexpected(std::move(guard.error()));
  }
  // The flag is taken from the guard before the guard moves into the `OpenJob`, and `job_id` is
  // moved only now that the registration has used it.
  core::JobContext context{core::job_progress_for_app(events, std::move(job_id)), guard->flag()};
  return OpenJob(std::move(*guard), std::move(context),
                 std::move(project_folder).value_or(std::filesystem::path()));
}

core::Status run_job(const std::shared_ptr<core::EventSink>& events, const JobId& id,
                     std::optional<std::filesystem::path> project_folder,
                     const std::function<core::Status(const core::JobContext&)>& body) {
  // This local holds the registration, so it must outlive the call to `body`.
  const auto job = open_job(events, id, std::move(project_folder));
  if (!job) {
    return std::unexpected(job.error());
  }
  return body(job->context());
}

core::Result<OpenJob> open_project_job(const std::shared_ptr<core::EventSink>& events,
                                       std::string_view project_dir, const JobId& id) {
  auto project = job_project_folder(project_dir);
  if (!project) {
    return std::unexpected(std::move(project.error()));
  }
  return open_job(events, id, std::move(*project));
}

}  // namespace zorvik::commands
