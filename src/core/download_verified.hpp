// The resumable, verified download of a pinned file (a helper tool, a speech model): the bytes go
// to "<destination>.part", which survives interruptions, cancellation and restarts and is
// continued with a `Range` request; only a file of the exact size and pinned SHA-256 digest is
// ever renamed to the destination. Blocking: call it from a blocking-pool thread.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/sha256.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace zorvik::core {

namespace http {
class Client;
struct TransportError;
}  // namespace http

// Called with the bytes on disk so far and the expected total: once before the body, at most
// every 250 ms while it arrives, and once at verification. The caller maps it to its own phase.
using DownloadProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Downloads `url` into `destination` (see the file comment). Failures: `io` (folder, reading the
// earlier part, writing), `internal` (no client), `cancelled`, `timeout`/`network` (the part
// stays for the next attempt), `download_failed` (an unexpected status), `download_incomplete`
// (the body ended short; the part stays), `checksum` (too long or a different digest; the part
// is deleted).
Result<void> download_verified(std::string_view url, const std::filesystem::path& destination,
                               std::uint64_t expected_size, std::string_view expected_sha256,
                               const DownloadProgressFn& progress, const CancelFlag& cancel);
// The same through `client` (tests give one of shorter limits).
Result<void> download_verified(const http::Client& client, std::string_view url,
                               const std::filesystem::path& destination,
                               std::uint64_t expected_size, std::string_view expected_sha256,
                               const DownloadProgressFn& progress, const CancelFlag& cancel);

// `disk_full`, "พื้นที่ว่างในเครื่องไม่พอ ต้องใช้อีกประมาณ N GB แต่เหลือ F GB ..." with both
// counts in gigabytes to one decimal.
AppError disk_full_error(std::uint64_t needed_bytes, std::uint64_t free_bytes);

// `timeout` or `network`, both telling the user that the next attempt resumes; the transport's
// text is the detail.
AppError download_error(const http::TransportError& error);

struct FileDigest {
  Sha256 hasher;  // not finalised: more bytes may follow
  std::uint64_t bytes = 0;
};

// The running digest of the whole file, read in 1 MiB pieces.
std::expected<FileDigest, std::error_code> sha256_file(const std::filesystem::path& path);

}  // namespace zorvik::core
