#include "commands/render_commands.hpp"

#include "commands/args.hpp"
#include "commands/project_job.hpp"
#include "commands/render_picture_commands.hpp"
#include "core/app_error.hpp"
#include "core/breadcrumbs.hpp"
#include "core/json.hpp"
#include "files/project_files.hpp"
#include "render/edl_names.hpp"
#include "render/render_command.hpp"
#include "render/timeline_words.hpp"
#include "render/voice_fx_preview.hpp"

#include <fmt/format.h>

#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::render {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

struct RenderArgs : MediaRenderRequest {
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RenderArgs::project_dir),
                      arg::object("edl", &RenderArgs::edl, edl::decode_edl),
                      arg::path("outPath", &RenderArgs::out_path),
                      arg::object("options", &RenderArgs::options, edl::decode_render_options),
                      arg::path("jobId", &RenderArgs::job_id));
  }
};

core::Result<RenderResult> on_render(const RenderArgs& args, CallContext& call) {
  core::add_breadcrumb(fmt::format("media_render: {} ranges", args.edl.ranges.size()));
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::as_given(args.job_id));
  if (!job) {
    return std::unexpected(job.error());
  }
  return media_render(args, job->project(), job->context());
}

struct TimelineWordsArgs {
  std::string project_dir;
  Edl edl;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &TimelineWordsArgs::project_dir),
                      arg::object("edl", &TimelineWordsArgs::edl, edl::decode_edl));
  }
};

core::Result<std::vector<TimelineWord>> on_timeline_words(const TimelineWordsArgs& args) {
  const auto project = files::require_project_dir(args.project_dir);
  if (!project) {
    return std::unexpected(project.error());
  }
  // Missing sources and transcripts only give no words; what is left is the walk itself failing
  // (a folder that cannot be listed, memory), which is worded as a failed read.
  try {
    return timeline_words(args.edl, *project);
  } catch (const std::exception& failure) {
    return std::unexpected(core::app_error_io_boxed(
        kTimelineWordsReadContext, fmt::format("timeline words: {}", core::failure_text(failure))));
  }
}

struct VoiceFxPreviewArgs : VoiceFxPreviewRequest {
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &VoiceFxPreviewArgs::path),
                      arg::number("start", &VoiceFxPreviewArgs::start),
                      arg::number("duration", &VoiceFxPreviewArgs::duration),
                      arg::any("effect", &VoiceFxPreviewArgs::effect, edl::decode_voice_effect));
  }
};

core::Result<std::string> on_voice_fx_preview(const VoiceFxPreviewArgs& args) {
  return media_voice_fx_preview(args);
}

}  // namespace

void register_render_commands(commands::CommandRegistry& registry) {
  registry.add_long<RenderArgs, RenderResult>("media_render", on_render);
  register_render_picture_commands(registry);
  registry.add_long<TimelineWordsArgs, std::vector<TimelineWord>>("media_timeline_words",
                                                                  on_timeline_words);
  registry.add_long<VoiceFxPreviewArgs, std::string>("media_voice_fx_preview", on_voice_fx_preview);
}

}  // namespace zorvik::render
