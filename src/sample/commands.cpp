/*
 * Registers the sample_download command, whose handler turns the call's named arguments into a
 * download request and answers with the file's path or an error.
 */
#include "sample/commands.hpp"

#include "sample/sample_download.hpp"

#include <cstdint>
#include <string>

namespace zorvik::sample {
namespace {

using commands::CallContext;
using commands::Reply;

// Arguments are read one by one, and the first that cannot be had ends the call with its own error
// before the download starts.
Reply download(CallContext& call) {
  auto project_dir = call.required<std::string>("projectDir");
  if (!project_dir)
    return project_dir.error();
  auto url = call.required<std::string>("url");
  if (!url)
    return url.error();
  auto file = call.required<std::string>("file");
  if (!file)
    return file.error();
  auto sha256 = call.required<std::string>("sha256");
  if (!sha256)
    return sha256.error();
  auto bytes = call.required<std::uint64_t>("bytes");
  if (!bytes)
    return bytes.error();
  auto job_id = call.required<std::string>("jobId");
  if (!job_id)
    return job_id.error();
  // The texts are moved into the request, so the argument variables must not be used below.
  const SampleDownloadRequest request{.project_dir = std::move(*project_dir),
                                      .url = std::move(*url),
                                      .file = std::move(*file),
                                      .sha256 = std::move(*sha256),
                                      .bytes = *bytes,
                                      .job_id = std::move(*job_id)};
  auto path = sample_download(request, call.events());
  // Errors of the download are wrapped as application errors, while argument errors above are
  // returned as they came.
  if (!path)
    return Reply::app_error(path.error());
  return Reply::ok(std::move(*path));
}

}  // namespace

void register_sample_commands(commands::CommandRegistry& registry) {
  registry.add_long("sample_download", download);
}

}  // namespace zorvik::sample
