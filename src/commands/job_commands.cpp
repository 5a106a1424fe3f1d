#include "commands/job_commands.hpp"

#include "core/jobs.hpp"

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

}  // namespace

void register_job_commands(CommandRegistry& registry) {
  registry.add_quick<CancelArgs, bool>("media_cancel", media_cancel);
}

}  // namespace zorvik::commands
