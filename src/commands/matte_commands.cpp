/*
 * Serves background matting: the model's status and download, the cut-out of a source range and
 * its preview. Each handler sets the model directory before anything else, because the work after
 * it depends on the model files. Download, segment and preview then open a job, whose context
 * carries progress and cancellation into the matte functions. Only the cut-out's file is added to
 * the asset scope here.
 */
#include "commands/matte_commands.hpp"

#include "commands/args.hpp"
#include "commands/project_job.hpp"
#include "core/asset_scope.hpp"
#include "matte/matte_job.hpp"
#include "matte/matte_preview.hpp"
#include "matte/model_files.hpp"
#include "media/matte_progress.hpp"

#include <optional>
#include <string>
#include <tuple>

namespace zorvik::matte {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

struct DownloadArgs {
  std::optional<std::string> job_id;
  static constexpr auto fields() { return std::tuple(arg::path("jobId", &DownloadArgs::job_id)); }
};

// The request's source is `sourcePath` read in the project, set by the handler.
struct SegmentArgs : MatteRequest {
  // start, end and options in fields() are inherited from MatteRequest, so decoding fills the
  // request in place; the members declared here are the ones the handler itself needs.
  std::string project_dir;
  std::string source_path;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &SegmentArgs::project_dir),
                      arg::path("sourcePath", &SegmentArgs::source_path),
                      arg::number("start", &SegmentArgs::start),
                      arg::number("end", &SegmentArgs::end),
                      arg::path("jobId", &SegmentArgs::job_id),
                      arg::defaulted(arg::object("options", &SegmentArgs::options)));
  }
};

struct PreviewArgs {
  std::string project_dir;
  PreviewRequest request;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &PreviewArgs::project_dir),
                      arg::object("request", &PreviewArgs::request),
                      arg::path("jobId", &PreviewArgs::job_id));
  }
};

MatteModelStatus on_status() {
  matte_init_model_dir();
  return matte_model_status();
}

core::Result<MatteModelStatus> on_download(const DownloadArgs& args, CallContext& call) {
  matte_init_model_dir();
  // The model belongs to no project, so the job is opened with no folder.
  const auto job = commands::open_job(
      call.events(), commands::JobId::or_new(args.job_id, "matte-model"), std::nullopt);
  if (!job) {
    return std::unexpected(job.error());
  }
  return matte_download_model(job->context());
}

// Taken by value because the handler completes the request by writing its source.
core::Result<MatteResult> on_segment(SegmentArgs args, CallContext& call) {
  matte_init_model_dir();
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "matte"));
  if (!job) {
    return std::unexpected(job.error());
  }
  const std::filesystem::path given(args.source_path);
  // Needs the opened job, which knows the project folder. With the project at /p, "media/a.mp4"
  // becomes /p/media/a.mp4, while an absolute path is used as given.
  args.source = given.is_absolute() ? given : job->project() / given;
  // Adapts the job's general progress to the sink matte_run expects; the job stays alive until the
  // run returns.
  const media::MatteProgressSink progress = media::matte_job_progress(job->context().progress);
  auto result = matte_run(job->project(), args, progress, job->context().cancel);
  if (result) {
    core::asset_scope_allow_file(result->path);
  }
  return result;
}

core::Result<MattePreviewResult> on_preview(const PreviewArgs& args, CallContext& call) {
  matte_init_model_dir();
  const auto job = commands::open_project_job(
      call.events(), args.project_dir, commands::JobId::or_new(args.job_id, "matte-preview"));
  if (!job) {
    return std::unexpected(job.error());
  }
  // Gets the whole job context, where matte_run takes a progress sink and a cancel flag
  // separately.
  return matte_preview(job->project(), args.request, job->context());
}

}  // namespace

void register_matte_commands(commands::CommandRegistry& registry) {
  registry.add_long<commands::NoArgs, MatteModelStatus>("matte_status", on_status);
  registry.add_long<DownloadArgs, MatteModelStatus>("matte_download_model", on_download);
  registry.add_long<SegmentArgs, MatteResult>("matte_segment", on_segment);
  registry.add_long<PreviewArgs, MattePreviewResult>("matte_preview", on_preview);
}

}  // namespace zorvik::matte
