#include "stt/model_downloads.hpp"

#include <fmt/format.h>

#include <algorithm>

// The resumable verified download is core's; until a build has it, nothing is fetched here and
// the free-space refusal is worded in place.
#if __has_include("core/download_verified.hpp")
#include "core/download_verified.hpp"
#define ZORVIK_STT_HAS_DOWNLOAD_VERIFIED 1
#endif

namespace zorvik::stt {

core::Status fetch_verified(const std::string& url, const std::filesystem::path& destination,
                            std::uint64_t size, std::string_view sha256, double base, double span,
                            const JobContext& job) {
#ifdef ZORVIK_STT_HAS_DOWNLOAD_VERIFIED
  const core::DownloadProgressFn progress = [&](std::uint64_t done, std::uint64_t total) {
    const double fraction =
        total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    job.progress.report(
        "download", fraction * span + base,
        fmt::format("กำลังดาวน์โหลด {} / {} MB", done / 1'000'000, total / 1'000'000));
  };
  return core::download_verified(url, destination, size, sha256, progress, job.cancel);
#else
  (void)url, (void)destination, (void)size, (void)sha256, (void)base, (void)span, (void)job;
  return std::unexpected(core::app_error_new("internal", "ดาวน์โหลดยังไม่พร้อมในรุ่นนี้"));
#endif
}

core::AppError disk_full(std::uint64_t needed_bytes, std::uint64_t free_bytes) {
#ifdef ZORVIK_STT_HAS_DOWNLOAD_VERIFIED
  return core::disk_full_error(needed_bytes, free_bytes);
#else
  return core::app_error_new(
      "disk_full",
      fmt::format("พื้นที่ว่างในเครื่องไม่พอ ต้องใช้อีกประมาณ {:.1f} GB แต่เหลือ {:.1f} GB "
                  "ลบไฟล์ที่ไม่ใช้แล้วลองใหม่",
                  static_cast<double>(needed_bytes) / 1e9, static_cast<double>(free_bytes) / 1e9));
#endif
}

}  // namespace zorvik::stt
