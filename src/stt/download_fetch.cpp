#include "stt/model_downloads.hpp"

namespace zorvik::stt {

// The resumable verified download lands in core separately; until then nothing is fetched.
core::Status fetch_verified(const std::string& url, const std::filesystem::path& destination,
                            std::uint64_t size, std::string_view sha256, double base, double span,
                            const JobContext& job) {
  (void)url, (void)destination, (void)size, (void)sha256, (void)base, (void)span, (void)job;
  return std::unexpected(core::app_error_new("internal", "ดาวน์โหลดยังไม่พร้อมในรุ่นนี้"));
}

}  // namespace zorvik::stt
