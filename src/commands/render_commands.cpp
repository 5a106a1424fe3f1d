#include "commands/render_commands.hpp"

#include "commands/args.hpp"
#include "commands/project_job.hpp"
#include "commands/render_picture_commands.hpp"
#include "core/breadcrumbs.hpp"
#include "render/edl.hpp"
#include "render/render_command.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <tuple>

namespace zorvik::render {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

struct RenderArgs : MediaRenderRequest {
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RenderArgs::project_dir),
                      arg::object("edl", &RenderArgs::edl, decode_edl),
                      arg::path("outPath", &RenderArgs::out_path),
                      arg::object("options", &RenderArgs::options, decode_render_options),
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

}  // namespace

void register_render_commands(commands::CommandRegistry& registry) {
  registry.add_long<RenderArgs, RenderResult>("media_render", on_render);
  register_render_picture_commands(registry);
}

}  // namespace zorvik::render
