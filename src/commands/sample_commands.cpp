#include "commands/sample_commands.hpp"

#include "sample/sample_download.hpp"

#include <cstdint>
#include <string>
#include <tuple>

namespace zorvik::sample {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::Reply;

struct DownloadArgs : SampleDownloadRequest {
  static constexpr auto fields() {
    return std::tuple(
        arg::path("projectDir", &DownloadArgs::project_dir), arg::path("url", &DownloadArgs::url),
        arg::path("file", &DownloadArgs::file), arg::text("sha256", &DownloadArgs::sha256),
        arg::integer("bytes", &DownloadArgs::bytes), arg::path("jobId", &DownloadArgs::job_id));
  }
};

Reply download(const DownloadArgs& args, CallContext& call) {
  return Reply::from(sample_download(args, call.events()));
}

}  // namespace

void register_sample_commands(commands::CommandRegistry& registry) {
  registry.add_long<DownloadArgs>("sample_download", download);
}

}  // namespace zorvik::sample
