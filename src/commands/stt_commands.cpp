/*
 * Connects named commands to the speech-to-text feature: an argument struct's `fields()` tuple
 * pairs request keys with members, and the handler receives the filled struct. Handlers that need
 * the machine's paths call `stt_paths()` afresh and return its error as their own. Transcription
 * and downloads also open a job and hand its context to the work. The three setting commands go
 * through one shared read-change-save step under the settings lock. Apart from transcription, the
 * handlers answer with a status built after their work, so a change and its outcome arrive in one
 * reply.
 */
#include "commands/stt_commands.hpp"

#include "commands/project_job.hpp"
#include "stt/catalogue.hpp"
#include "stt/model_downloads.hpp"
#include "stt/settings.hpp"
#include "stt/status.hpp"
#include "stt/transcribe_job.hpp"

#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace zorvik::stt {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

// The request's project folder and model paths are the job's and the machine's, set by the
// handler.
struct TranscribeArgs : TranscribeRequest {
  // The folder as the caller sent it; the work uses `project_folder`, which is filled from the
  // opened job.
  std::string project_dir;
  std::optional<std::string> job_id;
  // `project_folder` and `paths` are left out of the tuple on purpose: listing them would let a
  // request choose them.
  static constexpr auto fields() {
    return std::tuple(
        arg::path("projectDir", &TranscribeArgs::project_dir),
        arg::path("hash", &TranscribeArgs::hash), arg::text("language", &TranscribeArgs::language),
        arg::defaulted(arg::boolean("force", &TranscribeArgs::force)),
        arg::path("jobId", &TranscribeArgs::job_id), arg::text("engine", &TranscribeArgs::engine),
        arg::text("prompt", &TranscribeArgs::prompt));
  }
};

struct EngineArgs {
  std::string engine;
  static constexpr auto fields() { return std::tuple(arg::text("engine", &EngineArgs::engine)); }
};

struct IdArgs {
  std::string id;
  static constexpr auto fields() { return std::tuple(arg::path("id", &IdArgs::id)); }
};

struct GpuArgs {
  bool enabled = false;
  static constexpr auto fields() { return std::tuple(arg::boolean("enabled", &GpuArgs::enabled)); }
};

struct DownloadArgs {
  std::string id;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("id", &DownloadArgs::id),
                      arg::path("jobId", &DownloadArgs::job_id));
  }
};

// Takes `args` by value because the handler completes the request in place before passing it on.
core::Result<Transcript> on_transcribe(TranscribeArgs args, CallContext& call) {
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "stt"));
  if (!job) {
    return std::unexpected(job.error());
  }
  const auto paths = stt_paths();
  if (!paths) {
    return std::unexpected(paths.error());
  }
  // Filled only after both the job and the paths succeeded, so the transcription does not start on
  // a half-built request.
  args.project_folder = job->project();
  args.paths = *paths;
  // `job` is a local that lives until the result has been built, so its context stays valid for
  // the whole transcription.
  return transcribe_source(args, job->context());
}

core::Result<SttStatus> on_status() {
  const auto paths = stt_paths();
  if (!paths) {
    return std::unexpected(paths.error());
  }
  return stt_status_reply(*paths);
}

// Under the settings lock: the file read again, one field changed, the file saved.
core::Result<SttStatus> change_setting(const std::function<void(SttSettings&)>& change) {
  const auto paths = stt_paths();
  if (!paths) {
    return std::unexpected(paths.error());
  }
  {
    // Held from the read to the save. Without it, a call setting the engine and one setting the
    // GPU could both read the old file, and the later save would undo the other's field.
    const std::lock_guard lock(stt_settings_lock());
    SttSettings settings = read_stt_settings(paths->settings_file);
    // Runs with the lock held, so a callback should stay a short assignment.
    change(settings);
    if (auto saved = save_stt_settings(paths->settings_file, settings); !saved) {
      return std::unexpected(settings_save_error(saved.error()));
    }
  }
  // The lock ended with the block above, so building the reply does not hold up other setting
  // changes.
  return stt_status_reply(*paths);
}

// The name is parsed before the settings are touched, so an unknown engine leaves the file as it
// was. The lambda can borrow `engine` by reference because `change_setting` runs it before
// returning.
core::Result<SttStatus> on_set_engine(const EngineArgs& args) {
  const auto engine = parse_engine_name(args.engine);
  if (!engine) {
    return std::unexpected(unknown_engine_error());
  }
  return change_setting([&](SttSettings& settings) { settings.engine = *engine; });
}

core::Result<SttStatus> on_set_model(const IdArgs& args) {
  const auto model = find_model(args.id);
  if (!model) {
    return std::unexpected(core::app_error_new("invalid_request", "ไม่รู้จักโมเดลนี้"));
  }
  // Stores the identifier held by the catalogue entry that was found, not the caller's text.
  return change_setting([&](SttSettings& settings) { settings.model = model->id; });
}

core::Result<SttStatus> on_set_gpu(const GpuArgs& args) {
  return change_setting([&](SttSettings& settings) { settings.use_gpu = args.enabled; });
}

// Paths come first, so a failure there returns before a job has been opened.
core::Result<SttStatus> on_download(const DownloadArgs& args, CallContext& call) {
  const auto paths = stt_paths();
  if (!paths) {
    return std::unexpected(paths.error());
  }
  const std::string id = download_job_id(args.id, args.job_id);
  // `id` was already settled by `download_job_id`, hence `as_given` instead of `or_new`. The empty
  // folder means that the job belongs to no project.
  const auto job = commands::open_job(call.events(), commands::JobId::as_given(id), std::nullopt);
  if (!job) {
    return std::unexpected(job.error());
  }
  if (auto done = download_item(args.id, *paths, job->context()); !done) {
    return std::unexpected(done.error());
  }
  return stt_status_reply(*paths);
}

// Unlike a download, removal opens no job: it takes no job identifier and reports no progress
// through one.
core::Result<SttStatus> on_delete(const IdArgs& args) {
  const auto paths = stt_paths();
  if (!paths) {
    return std::unexpected(paths.error());
  }
  if (auto removed = delete_item(args.id, *paths); !removed) {
    return std::unexpected(removed.error());
  }
  return stt_status_reply(*paths);
}

}  // namespace

// The template arguments name the argument struct and the reply type, and have to agree with the
// handler's signature. Handlers that need the call's events also take a `CallContext`; `on_status`
// takes nothing.
void register_stt_commands(commands::CommandRegistry& registry) {
  registry.add_long<TranscribeArgs, Transcript>("media_transcribe", on_transcribe);
  registry.add_long<commands::NoArgs, SttStatus>("stt_status", on_status);
  registry.add_long<EngineArgs, SttStatus>("stt_set_engine", on_set_engine);
  registry.add_long<IdArgs, SttStatus>("stt_set_model", on_set_model);
  registry.add_long<GpuArgs, SttStatus>("stt_set_gpu", on_set_gpu);
  registry.add_long<DownloadArgs, SttStatus>("stt_download_model", on_download);
  registry.add_long<IdArgs, SttStatus>("stt_delete_model", on_delete);
}

}  // namespace zorvik::stt
