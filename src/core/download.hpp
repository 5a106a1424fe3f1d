// The shared download flow: a remote file written beside its target as "<name>.part", streamed
// to disk and into SHA-256, checked (status 200, size cap, declared length, optional digest) and
// renamed over the target only when complete. It never resumes an earlier part file.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"
#include "core/jobs.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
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

// `target` with ".part" appended to its last component.
std::filesystem::path part_path(const std::filesystem::path& target);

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

}  // namespace zorvik::core
