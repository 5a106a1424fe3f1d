#include "commands/sample_commands.hpp"

#include "commands/project_job.hpp"
#include "sample/sample_download.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>

namespace zorvik::sample {
namespace {

namespace arg = commands::arg;
using commands::CallContext;

struct DownloadArgs : SampleDownloadRequest {
  static constexpr auto fields() {
    return std::tuple(
        arg::path("projectDir", &DownloadArgs::project_dir), arg::path("url", &DownloadArgs::url),
        arg::path("file", &DownloadArgs::file), arg::text("sha256", &DownloadArgs::sha256),
        arg::integer("bytes", &DownloadArgs::bytes), arg::path("jobId", &DownloadArgs::job_id));
  }
};

core::Result<std::string> download(const DownloadArgs& args, CallContext& call) {
  // The file may be in place already: the job opens only when it must be fetched.
  const auto as_job = [&](const std::filesystem::path& project, const auto& fetch) {
    return commands::run_job(call.events(), commands::JobId::as_given(args.job_id), project, fetch);
  };
  return sample_download(args, as_job);
}

}  // namespace

void register_sample_commands(commands::CommandRegistry& registry) {
  registry.add_long<DownloadArgs, std::string>("sample_download", download);
}

}  // namespace zorvik::sample
