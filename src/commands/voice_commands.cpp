/*
 * Passes voice-over and dubbing requests from named commands to the voice feature, with argument
 * structs whose `fields()` tuples tie request keys to members. Synthesis and the dub track open a
 * job first and put parts of it into the request or context; the other handlers forward their
 * arguments directly. Feature calls that take a `VoiceContext` get a newly made one, so the
 * handlers here keep no state between calls. Failures travel as `AiError`, except in the dub
 * track, which uses the core error record.
 */
#include "commands/voice_commands.hpp"

#include "commands/args.hpp"
#include "commands/project_job.hpp"
#include "voice/dub_track.hpp"
#include "voice/voice_audio.hpp"
#include "voice/voice_catalogue.hpp"
#include "voice/voice_clone.hpp"
#include "voice/voice_over.hpp"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::voice {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

// The request's `progress` is the job's, set by the handler.
struct SynthesizeArgs : SynthesizeRequest {
  std::optional<std::string> job_id;
  // `progress` has no entry here because it does not come from the request. The inherited members
  // are reachable through `SynthesizeArgs`, so one tuple covers the request and the job
  // identifier.
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &SynthesizeArgs::project_dir),
                      arg::array("lines", &SynthesizeArgs::lines),
                      arg::path("voiceId", &SynthesizeArgs::voice_id),
                      arg::path("modelId", &SynthesizeArgs::model_id),
                      arg::number("speed", &SynthesizeArgs::speed),
                      arg::number("stability", &SynthesizeArgs::stability),
                      arg::text("provider", &SynthesizeArgs::provider),
                      arg::text("style", &SynthesizeArgs::style),
                      arg::text("language", &SynthesizeArgs::language),
                      arg::path("jobId", &SynthesizeArgs::job_id));
  }
};

// Carries no job identifier, since a preview runs without a job.
struct PreviewArgs : PreviewRequest {
  static constexpr auto fields() {
    return std::tuple(
        arg::path("voiceId", &PreviewArgs::voice_id), arg::text("text", &PreviewArgs::text),
        arg::path("modelId", &PreviewArgs::model_id), arg::text("provider", &PreviewArgs::provider),
        arg::text("style", &PreviewArgs::style), arg::text("language", &PreviewArgs::language));
  }
};

// Both fields may be missing: an absent `refresh` counts as false in the handler, while an absent
// `provider` is passed on as absent.
struct ListArgs {
  std::optional<bool> refresh;
  std::optional<std::string> provider;
  static constexpr auto fields() {
    return std::tuple(arg::boolean("refresh", &ListArgs::refresh),
                      arg::text("provider", &ListArgs::provider));
  }
};

struct CloneArgs {
  std::string name;
  std::vector<CloneSample> samples;
  static constexpr auto fields() {
    return std::tuple(arg::text("name", &CloneArgs::name),
                      arg::array("samples", &CloneArgs::samples));
  }
};

struct DeleteArgs {
  std::string voice_id;
  static constexpr auto fields() { return std::tuple(arg::path("voiceId", &DeleteArgs::voice_id)); }
};

struct ReadAudioArgs {
  std::string path;
  static constexpr auto fields() { return std::tuple(arg::path("path", &ReadAudioArgs::path)); }
};

// The request's `project` is the job's checked folder, set by the handler.
struct DubArgs : DubRequest {
  std::string project_dir;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(
        arg::path("projectDir", &DubArgs::project_dir), arg::array("pieces", &DubArgs::pieces),
        arg::number("totalSec", &DubArgs::total_sec), arg::path("outPath", &DubArgs::out_path),
        arg::path("jobId", &DubArgs::job_id));
  }
};

aicore::AiResult<std::vector<SynthesizedLine>> on_synthesize(SynthesizeArgs args,
                                                             CallContext& call) {
  // Under the page's job identifier `media_cancel` reaches the call (and a storage move's cancel
  // of the project's jobs); the project folder itself is checked by the feature, in its order.
  const auto job = commands::open_job(call.events(), commands::JobId::or_new(args.job_id, "voice"),
                                      std::filesystem::path(args.project_dir));
  if (!job) {
    // The two error types differ, so only the code and message cross over; a detail, hint or
    // reason of the job's error is not carried along.
    return std::unexpected(aicore::AiError{job.error().code, job.error().message});
  }
  // Only `cancel` is replaced; the rest of the context stays as `for_app()` made it. Without this
  // line, cancelling the job would not reach the synthesis.
  VoiceContext context = VoiceContext::for_app();
  context.cancel = job->context().cancel;
  // Progress travels in the request while cancellation travels in the context, so both assignments
  // are needed to tie the work to its job.
  args.progress = job->context().progress;
  // `job` stays open until this call has returned, which keeps its cancel and progress usable
  // throughout.
  return voice_synthesize(args, context);
}

// Opens no job, so the context keeps the cancel state that `for_app()` gave it.
aicore::AiResult<std::string> on_preview(const PreviewArgs& args) {
  return voice_preview(args, VoiceContext::for_app());
}

aicore::AiResult<std::vector<Voice>> on_list(const ListArgs& args) {
  return voice_list(args.provider, args.refresh.value_or(false), VoiceContext::for_app());
}

aicore::AiResult<Voice> on_clone(const CloneArgs& args) {
  return voice_clone(args.name, args.samples, VoiceContext::for_app());
}

// Needs no `VoiceContext`: the voice identifier is all that the feature is given.
aicore::AiResult<void> on_delete(const DeleteArgs& args) {
  return voice_delete(args.voice_id);
}

aicore::AiResult<std::string> on_read_audio(const ReadAudioArgs& args) {
  return voice_read_audio(args.path);
}

// Unlike synthesis, this opens the job with `open_project_job`, so the folder is checked before
// the feature runs. In process 4321, calls without a `jobId` share the identifier "dub-4321"; a
// caller that sends its own identifier is not tied to that one.
core::Result<DubResult> on_build_dub(DubArgs args, CallContext& call) {
  // Without an identifier of its own, one dub at a time per process.
  const auto job = commands::open_project_job(
      call.events(), args.project_dir,
      commands::JobId::or_new(args.job_id, [] { return "dub-" + std::to_string(::getpid()); }));
  if (!job) {
    return std::unexpected(job.error());
  }
  // The build works from the folder the job accepted, not from the raw `project_dir` text. `args`
  // is a by-value copy so that it can be completed here.
  args.project = job->project();
  return build_dub_track(args, job->context());
}

}  // namespace

// The template arguments must agree with the handlers: argument struct first, then the value of a
// successful reply. That value is `void` for deletion, where success has nothing to return.
void register_voice_commands(commands::CommandRegistry& registry) {
  registry.add_long<SynthesizeArgs, std::vector<SynthesizedLine>>("voice_synthesize",
                                                                  on_synthesize);
  registry.add_long<PreviewArgs, std::string>("voice_preview", on_preview);
  registry.add_long<ListArgs, std::vector<Voice>>("voice_list", on_list);
  registry.add_long<CloneArgs, Voice>("voice_clone", on_clone);
  registry.add_long<DeleteArgs, void>("voice_delete", on_delete);
  // Up to 50 MiB read and encoded: off the main thread, in no order with other work.
  registry.add_quick_off_thread<ReadAudioArgs, std::string>(
      "voice_read_audio", on_read_audio,
      [](const ReadAudioArgs&) { return std::optional<commands::WorkKey>(); });
  registry.add_long<DubArgs, DubResult>("media_build_dub", on_build_dub);
}

}  // namespace zorvik::voice
