#include "commands/job_commands.hpp"

#include "core/jobs.hpp"

namespace zorvik::commands {

void register_job_commands(CommandRegistry& registry) {
  registry.add_quick("media_cancel", [](CallContext& call) -> Reply {
    const auto job_id = call.required<std::string>("jobId");
    if (!job_id) {
      return job_id.error();
    }
    // An unknown or finished id is not an error: the job may have ended a moment ago.
    return Reply::ok(core::cancel_job(*job_id));
  });
}

}  // namespace zorvik::commands
