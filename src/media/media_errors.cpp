/*
 * Each function builds a fresh `AppError` from a fixed code and a Thai sentence, and the ones
 * whose remedy the user can act on fill in `hint` before returning. Nothing is shared between
 * calls and nothing is logged or thrown here.
 */
#include "media/media_errors.hpp"

#include <fmt/format.h>

#include <string>

namespace zorvik::media {

core::AppError not_imported_error() {
  return core::app_error_new("not_imported", "ยังไม่ได้นำเข้าไฟล์นี้ในโปรเจกต์");
}

// Shares its code with `video_outside_project_error`, so only the message tells the two apart.
core::AppError bad_source_hash_error() {
  return core::app_error_new("invalid_request", "รหัสไฟล์ไม่ถูกต้อง");
}

core::AppError video_outside_project_error() {
  return core::app_error_new("invalid_request", "ไฟล์วิดีโอต้องอยู่ในโฟลเดอร์โปรเจกต์");
}

core::AppError no_audio_error() {
  return core::app_error_new("no_audio", "ไฟล์นี้ไม่มีเสียงให้ถอดข้อความ");
}

core::AppError hash_mismatch_error() {
  return core::app_error_new("hash_mismatch", "ไฟล์ที่เลือกไม่ใช่ไฟล์เดิม เนื้อหาไม่ตรงกัน");
}

core::AppError photo_unreadable_error(std::string_view extension) {
  auto error = core::app_error_new("ffmpeg_failed", fmt::format("อ่านรูป .{} ไม่สำเร็จ", extension));
  error.hint = "ไฟล์รูปอาจเสียหาย ลองเปิดแล้วบันทึกเป็น JPG ใหม่ แล้วนำเข้าอีกครั้ง";
  return error;
}

core::AppError unsupported_format_error(std::string_view extension) {
  // The extension comes without its dot, which is added here. An empty one takes the bare word for
  // "this file", since the sentence would otherwise show a dot with nothing after it.
  const std::string label = extension.empty() ? "ไฟล์นี้" : fmt::format("ไฟล์ .{}", extension);
  auto error = core::app_error_new("unsupported_format", label + " ไม่ใช่วิดีโอ เสียง หรือรูปที่รองรับ");
  error.hint = "รองรับวิดีโอ (MP4, MOV), เสียง (MP3, WAV) และรูป (JPG, PNG, HEIC)";
  return error;
}

core::AppError heic_convert_error() {
  auto error = core::app_error_new("heic_convert_failed", "แปลง HEIC ไม่สำเร็จในเครื่องนี้");
  error.hint =
      "ติดตั้งโปรแกรม heif-convert (แพ็กเกจ libheif-examples) แล้วลองใหม่ หรือตั้ง iPhone "
      "ให้ถ่ายเป็น JPG: การตั้งค่า › กล้อง › รูปแบบ › ใช้ร่วมกันได้มากที่สุด";
  return error;
}

}  // namespace zorvik::media
