/*
 * Downloads a clip from a link into a project or the reference clips folder, and reports whether
 * link import is ready. A fetch settles the folder and the link before it opens a job, then makes
 * sure of the download tool and runs it under that job's progress and cancel flag. Both commands
 * set the clip tool's directory before they use the tool.
 */
#include "commands/link_import_commands.hpp"

#include "commands/project_job.hpp"
#include "core/asset_scope.hpp"
#include "core/breadcrumbs.hpp"
#include "linkimport/clip_downloader.hpp"
#include "linkimport/clip_tool.hpp"
#include "linkimport/link_sources.hpp"
#include "reference/clip_folders.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

namespace zorvik::linkimport {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::NoArgs;

struct FetchArgs {
  std::string project_dir;
  std::string url;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &FetchArgs::project_dir),
                      arg::path("url", &FetchArgs::url), arg::path("jobId", &FetchArgs::job_id));
  }
};

core::Result<LinkSource> on_fetch(const FetchArgs& args, CallContext& call) {
  init_clip_tool_dir();
  // Besides a project, the page downloads reference clips into the data folder's clips folder.
  const auto clips = reference::as_reference_clips_dir(args.project_dir);
  // The clips folder is tried first; only when the path isn't that folder must it pass as a
  // project folder.
  const auto project = clips ? core::Result<std::filesystem::path>(*clips)
                             : commands::job_project_folder(args.project_dir);
  if (!project) {
    return std::unexpected(project.error());
  }
  const auto url = validate_link_url(args.url);
  if (!url) {
    return std::unexpected(url.error());
  }
  // The job is a local that has to outlive the download: the progress reference, the sink and the
  // cancel flag below all belong to it.
  const auto job =
      commands::open_job(call.events(), commands::JobId::or_new(args.job_id, "link"), *project);
  if (!job) {
    return std::unexpected(job.error());
  }
  const auto& progress = job->context().progress;
  core::add_breadcrumb("link_import_fetch");

  const auto tool = ensure_clip_tool(job->context());
  if (!tool) {
    return std::unexpected(tool.error());
  }
  // The run fills 10 to 100 per cent; the tool's installation had the first ten.
  const ClipProgressSink sink = [&](std::string_view phase, double fraction,
                                    std::optional<std::string> message) {
    // A NaN fraction is passed on as NaN. Otherwise 0.5 reports 10 + 90 * 0.5 = 55, and an
    // overshoot such as 1.7 is held at 1 and reports 100.
    const double clamped = std::isnan(fraction) ? fraction : std::clamp(fraction, 0.0, 1.0);
    progress.report(phase, 10 + 90 * clamped, std::move(message));
  };
  auto source = run_clip_downloader(sink, *tool, *project, *url, job->context().job_id(),
                                    job->context().cancel);
  if (source) {
    // Allowed before "done" goes out, so a page that reacts to that phase can already load the
    // file.
    core::asset_scope_allow_file(source->path);
    progress.report("done", 100);
  }
  return source;
}

LinkImportStatus on_status() {
  init_clip_tool_dir();
  return link_import_status();
}

}  // namespace

void register_link_import_commands(commands::CommandRegistry& registry) {
  registry.add_long<FetchArgs, LinkSource>("link_import_fetch", on_fetch);
  registry.add_long<NoArgs, LinkImportStatus>("link_import_status", on_status);
}

}  // namespace zorvik::linkimport
