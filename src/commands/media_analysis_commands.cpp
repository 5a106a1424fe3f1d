#include "commands/media_analysis_commands.hpp"

#include "commands/project_job.hpp"
#include "core/asset_scope.hpp"
#include "core/breadcrumbs.hpp"
#include "media/audio_stats.hpp"
#include "media/proxy_queue.hpp"
#include "media/proxy_request.hpp"
#include "media/proxy_store.hpp"
#include "media/speech_energy.hpp"
#include "media/visual_scan.hpp"
#include "storage/data_dir.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>
#include <tuple>

namespace zorvik::media {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::NoArgs;
using commands::Reply;

struct ProxyArgs {
  std::string project_dir;
  std::string hash;
  std::optional<std::string> job_id;
  std::optional<std::string> tier;
  std::optional<bool> foreground;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ProxyArgs::project_dir),
                      arg::path("hash", &ProxyArgs::hash), arg::path("jobId", &ProxyArgs::job_id),
                      arg::text("tier", &ProxyArgs::tier),
                      arg::boolean("foreground", &ProxyArgs::foreground));
  }
};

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

Reply on_proxy(const ProxyArgs& args, CallContext& call) {
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "proxy"));
  if (!job) {
    return job.error();
  }
  const ProxyTier asked = args.tier == "quick" ? ProxyTier::quick : ProxyTier::full;
  core::add_breadcrumb(asked == ProxyTier::quick ? "media_proxy: Quick" : "media_proxy: Full");
  ProxyRequest request;
  request.project = job->project();
  request.hash = args.hash;
  request.asked = asked;
  request.foreground = args.foreground.value_or(false);
  auto reply = request_proxy(request, job->context(), proxy_queue());
  if (!reply) {
    return reply.error();
  }
  core::asset_scope_allow_file(reply->path);
  return Reply::ok(to_json(*reply));
}

// The usage and clearing walk every project: their failures are plain texts.
template <typename Work>
Reply on_proxy_store(Work work) {
  const auto root = storage::projects_root();
  if (!root) {
    return Reply::text_error(root.error());
  }
  try {
    return Reply::ok(to_json(work(*root)));
  } catch (const std::exception& failure) {
    return Reply::text_error(failure.what());
  }
}

Reply on_proxy_usage() {
  return on_proxy_store([](const std::filesystem::path& root) { return proxy_usage(root); });
}

Reply on_proxy_clear() {
  return on_proxy_store([](const std::filesystem::path& root) { return clear_proxies(root); });
}

Reply on_speech_energy(const SourceJobArgs& args, CallContext& call) {
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "energy"));
  if (!job) {
    return job.error();
  }
  auto record = speech_energy_for(job->project(), args.hash, job->context().cancel);
  if (!record) {
    return record.error();
  }
  return Reply::ok(to_json(*record));
}

Reply on_audio_stats(const AudioStatsArgs& args, CallContext& call) {
  const auto project = commands::job_project_folder(args.project_dir);
  if (!project) {
    return project.error();
  }
  const auto file = file_in_project(*project, args.path);
  if (!file) {
    return file.error();
  }
  const auto job =
      commands::open_job(call.events(), commands::JobId::or_new(args.job_id, "astats"), *project);
  if (!job) {
    return job.error();
  }
  auto stats = measure_audio_stats(*file, audio_stats_limit(args.duration_sec.value_or(0)),
                                   job->context().cancel);
  if (!stats) {
    return stats.error();
  }
  return Reply::ok(to_json(*stats));
}

Reply on_visual_scan(const SourceJobArgs& args, CallContext& call) {
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "vscan"));
  if (!job) {
    return job.error();
  }
  auto scan = visual_scan_for(job->project(), args.hash, job->context().cancel);
  if (!scan) {
    return scan.error();
  }
  return Reply::ok(to_json(*scan));
}

}  // namespace

void register_media_analysis_commands(commands::CommandRegistry& registry) {
  registry.add_long<ProxyArgs>("media_proxy", on_proxy);
  registry.add_long<NoArgs>("media_proxy_usage", on_proxy_usage);
  registry.add_long<NoArgs>("media_proxy_clear", on_proxy_clear);
  registry.add_long<SourceJobArgs>("media_speech_energy", on_speech_energy);
  registry.add_long<AudioStatsArgs>("media_audio_stats", on_audio_stats);
  registry.add_long<SourceJobArgs>("media_visual_scan", on_visual_scan);
}

}  // namespace zorvik::media
