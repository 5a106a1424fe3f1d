#include "commands/job_commands.hpp"

#include "commands/project_job.hpp"
#include "core/jobs.hpp"

#include <utility>
#include <vector>

#include <string>
#include <tuple>

namespace zorvik::commands {
namespace {

struct CancelArgs {
  std::string job_id;
  static constexpr auto fields() { return std::tuple(arg::path("jobId", &CancelArgs::job_id)); }
};

// An unknown or finished id is not an error: the job may have ended a moment ago.
bool media_cancel(const CancelArgs& args) {
  return core::cancel_job(args.job_id);
}

struct RunningArgs {
  std::string project_dir;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RunningArgs::project_dir));
  }
};

// The jobs the back end still runs in a project, for a page that opens it after a reload: the
// page named each job, so an identifier tells it what the job is.
core::Result<std::vector<core::RunningJob>> media_jobs_running(const RunningArgs& args) {
  auto folder = job_project_folder(args.project_dir);
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  return core::running_jobs_under(core::canonical_or_self(*folder));
}

}  // namespace

void register_job_commands(CommandRegistry& registry) {
  registry.add_quick<CancelArgs, bool>("media_cancel", media_cancel);
  registry.add_quick<RunningArgs, std::vector<core::RunningJob>>("media_jobs_running",
                                                                 media_jobs_running);
}

}  // namespace zorvik::commands
