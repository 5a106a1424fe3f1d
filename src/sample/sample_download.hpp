// The sample project: each of its files is fetched into the project's `sample` folder from one
// of two allowed hosts, checked against its pinned size and SHA-256, and answered by path. Only
// HTTPS addresses on the allowed domains (at every redirect) and plain file names are taken, so
// the front end's manifest cannot be turned into a way to fetch or write arbitrary files.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zorvik::sample {

inline constexpr std::uint64_t kSampleMaxBytes = 64ull * 1024 * 1024;

// The stock catalogue's video host and the maker's download host (settings of the build).
std::span<const std::string_view> sample_allowed_hosts();

// Exactly 64 hexadecimal digits, either case.
bool is_sha256_hex(std::string_view text);

// The file's SHA-256 equals `expected` (ASCII case ignored); false when it cannot be read.
bool file_sha256_matches(const std::filesystem::path& path, std::string_view expected);

struct SampleDownloadRequest {
  std::string project_dir;
  std::string url;
  std::string file;
  std::string sha256;
  std::uint64_t bytes = 0;
  std::string job_id;
};

// Runs `fetch` as the call's job, registered under the checked `project`, and answers what it
// answers, or why the job could not open. The command's job step supplies it.
using SampleFetchJob =
    std::function<core::Status(const std::filesystem::path& project,
                               const std::function<core::Status(const core::JobContext&)>& fetch)>;

// Checks the request and the project folder, then downloads one sample file as a job (through
// `as_job`, reporting to its progress) and answers its path, or answers at once, with no job,
// when the file is already there with the right digest. Either way the file is opened to the
// web view's asset scope.
core::Result<std::string> sample_download(const SampleDownloadRequest& request,
                                          const SampleFetchJob& as_job);

}  // namespace zorvik::sample
