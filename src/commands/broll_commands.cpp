/*
 * Serves the stock-footage commands: search, preview, download, credits and frames for AI. Each
 * handler receives decoded arguments and passes them to the `broll` library, and its result goes
 * back as it came. Downloads, and previews that name a job, first open a job on the call's events
 * and hand its context or cancel signal to the library. That job object has to live until the
 * library call returns.
 */
#include "commands/broll_commands.hpp"

#include "broll/ai_frames.hpp"
#include "broll/credits.hpp"
#include "broll/preview.hpp"
#include "broll/search.hpp"
#include "broll/stock_download.hpp"
#include "commands/project_job.hpp"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::broll {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

struct SearchArgs {
  SearchQuery query;
  static constexpr auto fields() { return std::tuple(arg::object("query", &SearchArgs::query)); }
};

// For the three optional members, an absent argument and a null both arrive as `std::nullopt`, so
// the handler cannot tell them apart.
struct PreviewArgs {
  BrollResult result;
  std::string kind;
  std::optional<bool> refresh;
  std::optional<std::string> project_dir;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::object("result", &PreviewArgs::result),
                      arg::text("kind", &PreviewArgs::kind),
                      arg::boolean("refresh", &PreviewArgs::refresh),
                      arg::path("projectDir", &PreviewArgs::project_dir),
                      arg::path("jobId", &PreviewArgs::job_id));
  }
};

// Extends the library's request record, so the decoded arguments can be passed to `broll_download`
// as they are. `result`, `output` and `still` are members of the base, and their member pointers
// carry the base's type; `decode_field` accepts this because its target type is separate from the
// field's. With `output` or `still` absent or null, the base's own default stays.
struct DownloadArgs : BrollDownloadRequest {
  std::string project_dir;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &DownloadArgs::project_dir),
                      arg::object("result", &DownloadArgs::result),
                      arg::path("jobId", &DownloadArgs::job_id),
                      arg::defaulted(arg::any("output", &DownloadArgs::output)),
                      arg::defaulted(arg::boolean("still", &DownloadArgs::still)));
  }
};

struct CreditsArgs {
  std::string project_dir;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &CreditsArgs::project_dir));
  }
};

// `results` is an array argument, so `CallContext::value_failure` limits it: 10,000 hits pass and
// 10,001 are refused.
struct AiFramesArgs {
  std::string project_dir;
  std::vector<BrollResult> results;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &AiFramesArgs::project_dir),
                      arg::array("results", &AiFramesArgs::results));
  }
};

// All searches go through the one `shared()` instance, so whatever it keeps is common to all
// calls.
core::Result<SearchPage> on_search(const SearchArgs& args) {
  return StockSearch::shared().search(args.query);
}

core::Result<std::string> on_preview(const PreviewArgs& args, CallContext& call) {
  const bool refresh = args.refresh.value_or(false);
  // A page that names the preview's job may stop it with `media_cancel`; one that names none
  // gets a preview bounded by its deadline alone.
  if (!args.job_id) {
    return broll_preview(args.result, args.kind, refresh, args.project_dir);
  }
  // `job` is a local that outlives the preview call below; opening it inside that call's argument
  // list alone would hide that the cancel signal belongs to it.
  const auto job =
      commands::open_job(call.events(), commands::JobId::as_given(*args.job_id), std::nullopt);
  if (!job) {
    return std::unexpected(job.error());
  }
  return broll_preview(args.result, args.kind, refresh, args.project_dir, job->context().cancel);
}

core::Result<BrollDownloadReply> on_download(const DownloadArgs& args, CallContext& call) {
  // Without an identifier of its own the job is named after the hit, as received.
  const auto job = commands::open_project_job(
      call.events(), args.project_dir, commands::JobId::or_new(args.job_id, [&] {
        // A hit with provider `stock` and id `42` gives `broll-stock-42`. Two downloads of the
        // same hit without a `jobId` therefore ask for the same name.
        return "broll-" + args.result.provider + "-" + args.result.id;
      }));
  if (!job) {
    return std::unexpected(job.error());
  }
  // The project comes from the opened job and not from `args.project_dir`, which only served to
  // open it. A job that fails to open ends the call before any download starts.
  return broll_download(job->project(), args, job->context());
}

core::Result<BrollCreditsReply> on_credits(const CreditsArgs& args) {
  return broll_credits(args.project_dir);
}

// Opens no job, so unlike a download this call gives the library no cancel signal or job context.
core::Result<std::vector<std::optional<std::string>>> on_ai_frames(const AiFramesArgs& args) {
  return broll_ai_frames(args.project_dir, args.results);
}

}  // namespace

void register_broll_commands(commands::CommandRegistry& registry) {
  registry.add_long<SearchArgs, SearchPage>("broll_search", on_search);
  registry.add_long<PreviewArgs, std::string>("broll_preview", on_preview);
  registry.add_long<DownloadArgs, BrollDownloadReply>("broll_download", on_download);
  registry.add_long<CreditsArgs, BrollCreditsReply>("broll_credits", on_credits);
  registry.add_long<AiFramesArgs, std::vector<std::optional<std::string>>>("broll_ai_frames",
                                                                           on_ai_frames);
}

}  // namespace zorvik::broll
