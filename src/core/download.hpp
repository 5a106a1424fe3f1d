// The shared download flow: a remote file written beside its target as "<name>.part", streamed
// to disk and into SHA-256, checked (status 200, size cap, declared length, optional digest) and
// renamed over the target only when complete. It never resumes an earlier part file.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"
#include "core/jobs.hpp"
#include "core/temp_output.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::core {

// How often at most both download flows report progress while the body arrives.
inline constexpr std::chrono::milliseconds kDownloadReportInterval{250};

struct DownloadResult {
  std::uint64_t bytes = 0;
  std::string sha256_hex;  // lower case
};

namespace http {
struct RedirectRule;
}  // namespace http

// What a download tells while its body arrives: the bytes so far and the reply's declared length
// (0 when it declares none); once at the head, at most every 250 ms while the body arrives, and
// once with `last` after the body, before its checks.
using DownloadReport =
    std::function<void(std::uint64_t received, std::uint64_t declared, bool last)>;

struct DownloadOptions {
  std::uint64_t cap_bytes = 0;
  // Checked when given (hexadecimal, any case).
  std::optional<std::string> expected_sha256{};
  DownloadReport report{};  // none: nothing is told
  // When set, redirects are followed here, each hop's address checked by the rule before it is
  // asked for (and refused with the rule's error); the client must then follow none itself.
  const http::RedirectRule* redirects = nullptr;
  // Setting it stops the download within one piece (`cancelled`).
  CancelFlag cancel{};
  // When set, the whole download, every redirect hop and the body included, ends by then with
  // `timeout`: a host that sends a byte now and then cannot hold it past the deadline.
  std::optional<std::chrono::steady_clock::time_point> deadline{};
};

// `too_large`, "ไฟล์ใหญ่เกินกำหนด (สูงสุด {limit / 1,000,000} MB)", detail "{actual} bytes".
AppError too_large_error(std::uint64_t limit_bytes, std::uint64_t actual_bytes);

// Downloads `url` to `target` through the shared client. `expected_sha256` (hexadecimal, any
// case) is checked when given; `expected_size` (at least 1) is the progress denominator while
// the reply states no length. Progress goes out as phase "download", at most every 250 ms plus
// the first and the last, never above 99. Setting `cancel` stops it within one piece.
Result<DownloadResult> download_to_file(std::string_view url, const std::filesystem::path& target,
                                        std::uint64_t cap_bytes,
                                        std::optional<std::string_view> expected_sha256,
                                        std::uint64_t expected_size, const JobProgress& progress,
                                        const CancelFlag& cancel);

// The same flow through a given client.
Result<DownloadResult> download_to_file(const http::Client& client, std::string_view url,
                                        const std::filesystem::path& target,
                                        std::uint64_t cap_bytes,
                                        std::optional<std::string_view> expected_sha256,
                                        std::uint64_t expected_size, const JobProgress& progress,
                                        const CancelFlag& cancel);

// The flow itself, as the options say: status 200 (else `download_failed` with "HTTP <status>"),
// the cap against the declared length before anything is written and against the running total
// (`too_large`), the body into "<target>.part", fewer or more bytes than declared
// (`download_incomplete` with "<received>/<declared> bytes"), the digest, then the rename over
// the target. The part file is removed on every failure but a failed rename. The target's
// folder is made when missing.
Result<DownloadResult> download_file(const http::Client& client, std::string_view url,
                                     const std::filesystem::path& target,
                                     const DownloadOptions& options);

}  // namespace zorvik::core
