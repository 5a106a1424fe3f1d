#include "commands/render_picture_commands.hpp"

#include "commands/args.hpp"
#include "commands/project_job.hpp"
#include "core/breadcrumbs.hpp"
#include "media/preview_frame.hpp"
#include "render/color_sample.hpp"
#include "render/cutaway_span.hpp"
#include "render/edl_names.hpp"
#include "render/look_import.hpp"
#include "render/stabilize.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::render {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

struct PreviewFrameArgs {
  std::string path;
  double t = 0;
  std::optional<std::uint32_t> width;
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &PreviewFrameArgs::path),
                      arg::number("t", &PreviewFrameArgs::t),
                      arg::integer("width", &PreviewFrameArgs::width));
  }
};

struct StabilizeArgs {
  std::string project_dir;
  std::string hash;
  std::string mode;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &StabilizeArgs::project_dir),
                      arg::path("hash", &StabilizeArgs::hash),
                      arg::text("mode", &StabilizeArgs::mode),
                      arg::path("jobId", &StabilizeArgs::job_id));
  }
};

struct LutImportArgs {
  std::string path;
  static constexpr auto fields() { return std::tuple(arg::path("path", &LutImportArgs::path)); }
};

struct ColorSampleArgs {
  std::vector<ColorSampleAt> samples;
  static constexpr auto fields() {
    return std::tuple(arg::array("samples", &ColorSampleArgs::samples));
  }
};

struct CutawayArgs {
  Edl edl;
  double start_in_output = 0;
  double duration = 0;
  static constexpr auto fields() {
    return std::tuple(arg::object("edl", &CutawayArgs::edl, edl::decode_edl),
                      arg::number("startInOutput", &CutawayArgs::start_in_output),
                      arg::number("duration", &CutawayArgs::duration));
  }
};

core::Result<std::string> on_preview_frame(const PreviewFrameArgs& args) {
  return media::media_preview_frame(args.path, args.t, args.width);
}

core::Result<StabilizeResult> on_stabilize(const StabilizeArgs& args, CallContext& call) {
  auto project = commands::job_project_folder(args.project_dir);
  if (!project) {
    return std::unexpected(std::move(project.error()));
  }
  if (auto mode = check_stabilize_mode(args.mode); !mode) {
    return std::unexpected(std::move(mode.error()));
  }
  const auto job =
      commands::open_job(call.events(), commands::JobId::or_new(args.job_id, "stab"), *project);
  if (!job) {
    return std::unexpected(job.error());
  }
  core::add_breadcrumb(fmt::format("media_stabilize: {}", args.mode));
  return stabilize_source(job->project(), args.hash, args.mode, job->context());
}

core::Result<LookImport> on_lut_import(const LutImportArgs& args) {
  return color_lut_import(args.path);
}

core::Result<ColorSampleReply> on_color_sample(const ColorSampleArgs& args) {
  return media_color_sample(args.samples);
}

std::optional<CutawaySpan> on_cutaway_span(const CutawayArgs& args) {
  return cutaway_span(args.edl, args.start_in_output, args.duration);
}

}  // namespace

void register_render_picture_commands(commands::CommandRegistry& registry) {
  registry.add_long<PreviewFrameArgs, std::string>("media_preview_frame", on_preview_frame);
  registry.add_long<StabilizeArgs, StabilizeResult>("media_stabilize", on_stabilize);
  registry.add_long<LutImportArgs, LookImport>("color_lut_import", on_lut_import);
  registry.add_long<ColorSampleArgs, ColorSampleReply>("media_color_sample", on_color_sample);
  registry.add_quick<CutawayArgs, std::optional<CutawaySpan>>("media_cutaway_span",
                                                              on_cutaway_span);
}

}  // namespace zorvik::render
