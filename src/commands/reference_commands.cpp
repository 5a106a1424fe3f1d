/*
 * Binds the reference feature to three long commands. The two that take a path check it first,
 * then open a job in no project and run the feature with that job's context; the third only
 * answers a folder. An error from any step goes back to the caller unchanged.
 */
#include "commands/reference_commands.hpp"

#include "commands/project_job.hpp"
#include "reference/clip_folders.hpp"
#include "reference/reference_analyze.hpp"
#include "reference/speech_rate.hpp"

#include <optional>
#include <string>
#include <tuple>

namespace zorvik::reference {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

// Shared by both path commands. The registry compares `fields()` with the table row position by
// position, so swapping the two entries would stop the process at start-up.
struct ReferenceArgs {
  std::string path;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &ReferenceArgs::path),
                      arg::path("jobId", &ReferenceArgs::job_id));
  }
};

core::Result<ReferenceAnalysis> on_analyze(const ReferenceArgs& args, CallContext& call) {
  // Checked before the job opens, so a refused path registers no job.
  const auto file = reference_local_path(args.path);
  if (!file) {
    return std::unexpected(file.error());
  }
  const auto job =
      commands::open_job(call.events(), commands::JobId::or_new(args.job_id, "ref"), std::nullopt);
  if (!job) {
    return std::unexpected(job.error());
  }
  // `job` stays in scope until the analysis has returned, which keeps it registered for the whole
  // run.
  return reference_analyze(*file, job->context());
}

core::Result<SpeechRate> on_speech_rate(const ReferenceArgs& args, CallContext& call) {
  // Only the outcome of the check is used; the feature below receives the path as the call gave
  // it.
  if (const auto file = reference_local_path(args.path); !file) {
    return std::unexpected(file.error());
  }
  const auto job = commands::open_job(call.events(), commands::JobId::or_new(args.job_id, "refstt"),
                                      std::nullopt);
  if (!job) {
    return std::unexpected(job.error());
  }
  return reference_speech_rate(args.path, job->context());
}

core::Result<std::string> on_clips_dir() {
  auto folder = reference_clips_dir();
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  return folder->string();
}

}  // namespace

void register_reference_commands(commands::CommandRegistry& registry) {
  // The named reply type must equal the handler's value type, or the registration does not
  // compile.
  registry.add_long<ReferenceArgs, ReferenceAnalysis>("reference_analyze", on_analyze);
  registry.add_long<ReferenceArgs, SpeechRate>("reference_speech_rate", on_speech_rate);
  registry.add_long<commands::NoArgs, std::string>("reference_clips_dir", on_clips_dir);
}

}  // namespace zorvik::reference
