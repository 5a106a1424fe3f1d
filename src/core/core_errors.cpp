/*
 * Builds each error as a fixed code paired with Thai text for the user, through `app_error_new`.
 * Three of the texts take a value from the caller; the rest are constant.
 */
#include "core/core_errors.hpp"

#include <fmt/format.h>

#include <string>

namespace zorvik::core::errors {

AppError io(std::string_view context) {
  // The context opens the sentence and "ไม่สำเร็จ" follows it, so it must name the action that
  // failed, as `kSaveDownload` does.
  return app_error_new("io", fmt::format("{} ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์", context));
}

AppError http_timeout() {
  return app_error_new("timeout", "การเชื่อมต่อช้าเกินไปหรือหยุดไป ลองใหม่อีกครั้ง");
}

AppError network() {
  return app_error_new("network", "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่");
}

AppError http_unavailable() {
  return app_error_new("internal", "เตรียมการเชื่อมต่อไม่สำเร็จ");
}

AppError download_failed() {
  return app_error_new("download_failed", "ดาวน์โหลดไม่สำเร็จ เซิร์ฟเวอร์ตอบกลับผิดปกติ ลองใหม่อีกครั้ง");
}

AppError download_incomplete() {
  return app_error_new("download_incomplete", "ดาวน์โหลดยังไม่ครบ ลองใหม่อีกครั้ง");
}

AppError checksum_mismatch() {
  return app_error_new("checksum", "ไฟล์ที่ดาวน์โหลดไม่ตรงกับต้นฉบับ ลองดาวน์โหลดใหม่อีกครั้ง");
}

AppError too_large(std::uint64_t limit_bytes) {
  // Whole division by a decimal megabyte: 2'500'000 bytes shows as 2 MB, and a limit below
  // 1'000'000 would show as 0.
  return app_error_new("too_large",
                       fmt::format("ไฟล์ใหญ่เกินกำหนด (สูงสุด {} MB)", limit_bytes / 1'000'000));
}

AppError invalid_job_id() {
  return app_error_new("invalid_request", "รหัสงาน (jobId) ไม่ถูกต้อง");
}

AppError job_busy(std::string_view id) {
  return app_error_new("busy", fmt::format("งาน {} กำลังทำงานอยู่แล้ว", id));
}

AppError job_cancelled() {
  return app_error_new("cancelled", "ยกเลิกงานแล้ว");
}

}  // namespace zorvik::core::errors
