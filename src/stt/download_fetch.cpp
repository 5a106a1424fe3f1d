/*
 * Downloads one file through core::download_verified and turns its byte counts into progress
 * reports of the job, whose cancel flag is handed along.
 */
#include "stt/model_downloads.hpp"

#include "core/download_verified.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zorvik::stt {

core::Status fetch_verified(const std::string& url, const std::filesystem::path& destination,
                            std::uint64_t size, std::string_view sha256, core::ProgressShare share,
                            const core::JobContext& job) {
  const core::DownloadProgressFn progress = [&](std::uint64_t done, std::uint64_t total) {
    // A total of 0 counts as complete, which avoids a division by zero, and min caps counts above
    // the total; 50 of 200 MB gives 0.25.
    const double fraction =
        total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    job.progress.report(
        "download", share.at(fraction),
        fmt::format("กำลังดาวน์โหลด {} / {} MB", done / 1'000'000, total / 1'000'000));
  };
  return core::download_verified(url, destination, size, sha256, progress, job.cancel);
}

}  // namespace zorvik::stt
