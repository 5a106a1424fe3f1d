/*
 * Builds playback proxies and measures sources for the page. Work on a single project runs under a
 * job, which supplies the cancel flag and, for proxies, the whole context; the usage and clearing
 * commands span the projects root and take no job. The speech energy and visual scan handlers name
 * their source by hash, whereas the audio statistics take a path that must first be resolved
 * inside the project. A finished proxy is added to the asset scope before the reply goes back.
 */
#include "commands/media_analysis_commands.hpp"

#include "commands/project_job.hpp"
#include "core/asset_scope.hpp"
#include "core/breadcrumbs.hpp"
#include "core/json.hpp"
#include "media/audio_stats.hpp"
#include "media/proxy_queue.hpp"
#include "media/proxy_request.hpp"
#include "media/proxy_store.hpp"
#include "media/speech_energy.hpp"
#include "media/visual_scan.hpp"
#include "storage/data_dir.hpp"

#include <exception>
#include <optional>
#include <string>
#include <tuple>

namespace zorvik::media {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::NoArgs;

struct ProxyArgs {
  std::string project_dir;
  std::string hash;
  std::optional<std::string> job_id;
  // Both tier and foreground may be left out; the handler picks the defaults, not the decoder.
  std::optional<std::string> tier;
  std::optional<bool> foreground;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ProxyArgs::project_dir),
                      arg::path("hash", &ProxyArgs::hash), arg::path("jobId", &ProxyArgs::job_id),
                      arg::text("tier", &ProxyArgs::tier),
                      arg::boolean("foreground", &ProxyArgs::foreground));
  }
};

// Shared by speech energy and the visual scan, so a key added here changes both commands.
struct SourceJobArgs {
  std::string project_dir;
  std::string hash;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &SourceJobArgs::project_dir),
                      arg::path("hash", &SourceJobArgs::hash),
                      arg::path("jobId", &SourceJobArgs::job_id));
  }
};

struct AudioStatsArgs {
  std::string project_dir;
  std::string path;
  std::optional<double> duration_sec;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &AudioStatsArgs::project_dir),
                      arg::path("path", &AudioStatsArgs::path),
                      arg::number("durationSec", &AudioStatsArgs::duration_sec),
                      arg::path("jobId", &AudioStatsArgs::job_id));
  }
};

core::Result<ProxyReply> on_proxy(const ProxyArgs& args, CallContext& call) {
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "proxy"));
  if (!job) {
    return std::unexpected(job.error());
  }
  // Only the exact text "quick" selects the quick tier. A missing tier, "full" or even "Quick"
  // gives the full one.
  const ProxyTier asked = args.tier == "quick" ? ProxyTier::quick : ProxyTier::full;
  core::add_breadcrumb(asked == ProxyTier::quick ? "media_proxy: Quick" : "media_proxy: Full");
  ProxyRequest request;
  request.project = job->project();
  // Without a root there is nothing to keep under the cap.
  request.projects_root = storage::projects_root().value_or(std::filesystem::path());
  request.hash = args.hash;
  request.asked = asked;
  // Background work unless the page asks otherwise.
  request.foreground = args.foreground.value_or(false);
  // Handed to the shared queue together with this job's context, so the job must stay open until
  // the request returns.
  auto reply = request_proxy(request, job->context(), proxy_queue());
  if (reply) {
    core::asset_scope_allow_file(reply->path);
  }
  return reply;
}

// The usage and clearing walk every project: their failures are plain texts.
template <typename Work>
std::expected<ProxyUsage, std::string> on_proxy_store(Work work) {
  // Shared frame for usage and clearing: without a projects root the work is never called.
  const auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(root.error());
  }
  // The walk may throw, and the error type here is a string, so a standard exception is turned
  // into its text instead of leaving the handler.
  try {
    return work(*root);
  } catch (const std::exception& failure) {
    return std::unexpected(core::failure_text(failure));
  }
}

std::expected<ProxyUsage, std::string> on_proxy_usage() {
  return on_proxy_store([](const std::filesystem::path& root) { return proxy_usage(root); });
}

// Answers with a ProxyUsage as well, so the page can handle both replies in the same way.
std::expected<ProxyUsage, std::string> on_proxy_clear() {
  return on_proxy_store([](const std::filesystem::path& root) { return clear_proxies(root); });
}

core::Result<SpeechEnergy> on_speech_energy(const SourceJobArgs& args, CallContext& call) {
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "energy"));
  if (!job) {
    return std::unexpected(job.error());
  }
  // Only the cancel flag is passed, so this analysis reports no progress through the job.
  return speech_energy_for(job->project(), args.hash, job->context().cancel);
}

core::Result<AudioStats> on_audio_stats(const AudioStatsArgs& args, CallContext& call) {
  // Folder and file are checked before the job opens, so a bad path is refused without a job ever
  // existing. That is why this handler uses open_job with a folder already resolved, not
  // open_project_job.
  const auto project = commands::job_project_folder(args.project_dir);
  if (!project) {
    return std::unexpected(project.error());
  }
  const auto file = file_in_project(*project, args.path);
  if (!file) {
    return std::unexpected(file.error());
  }
  const auto job =
      commands::open_job(call.events(), commands::JobId::or_new(args.job_id, "astats"), *project);
  if (!job) {
    return std::unexpected(job.error());
  }
  // The measurement reads through the descriptor that file holds, not through the path again, so
  // file must stay in scope until it returns. A missing duration counts as 0 when the limit is
  // worked out.
  return measure_audio_stats(InputFile::opened(file->fd.get()),
                             audio_stats_limit(args.duration_sec.value_or(0)),
                             job->context().cancel);
}

core::Result<VisualScan> on_visual_scan(const SourceJobArgs& args, CallContext& call) {
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "vscan"));
  if (!job) {
    return std::unexpected(job.error());
  }
  // Works like the speech energy handler: the job's folder, the hash and the cancel flag.
  return visual_scan_for(job->project(), args.hash, job->context().cancel);
}

}  // namespace

void register_media_analysis_commands(commands::CommandRegistry& registry) {
  registry.add_long<ProxyArgs, ProxyReply>("media_proxy", on_proxy);
  registry.add_long<NoArgs, ProxyUsage>("media_proxy_usage", on_proxy_usage);
  registry.add_long<NoArgs, ProxyUsage>("media_proxy_clear", on_proxy_clear);
  registry.add_long<SourceJobArgs, SpeechEnergy>("media_speech_energy", on_speech_energy);
  registry.add_long<AudioStatsArgs, AudioStats>("media_audio_stats", on_audio_stats);
  registry.add_long<SourceJobArgs, VisualScan>("media_visual_scan", on_visual_scan);
}

}  // namespace zorvik::media
