/*
 * Builds the failure messages that carry a value, such as a path, an extension or the system's
 * reason, and wraps two kinds as coded `AppError`s. Each result owns its characters, so a caller
 * may pass a view of a temporary such as `error.message()`.
 */
#include "files/file_errors.hpp"

#include <fmt/format.h>

namespace zorvik::files {

std::string folder_missing_text(std::string_view folder) {
  return fmt::format("ไม่พบโฟลเดอร์: {}", folder);
}

std::string bad_rel_path_text(std::string_view rel_path) {
  return fmt::format("path ไม่ถูกต้อง: {}", rel_path);
}

std::string save_failed_text(std::string_view reason) {
  return fmt::format("บันทึกไฟล์ไม่ได้: {}", reason);
}

// The dot is part of the text, so the extension comes without one: "mp4" reads as ".mp4".
std::string destination_extension_text(std::string_view extension) {
  return fmt::format("ไฟล์ปลายทางต้องลงท้ายด้วย .{}", extension);
}

// For the last step of a copy, when the finished part file cannot take the destination's name;
// failures before that use `save_failed_text`.
std::string replace_failed_text(std::string_view reason) {
  return fmt::format("บันทึกไฟล์ไม่ได้ (ไฟล์เดิมอาจเปิดอยู่ในโปรแกรมอื่น): {}", reason);
}

std::string render_missing_text(std::string_view path_text) {
  return fmt::format("ไม่พบไฟล์: {}", path_text);
}

std::string not_render_folder_text(std::string_view rel_dir) {
  return fmt::format("ต้องเป็นโฟลเดอร์ใน render/: {}", rel_dir);
}

std::string keep_version_failed_text(std::string_view reason) {
  return fmt::format("เก็บเวอร์ชันเดิมไม่ได้: {}", reason);
}

std::string remove_failed_text(std::string_view reason) {
  return fmt::format("ลบไฟล์ไม่ได้ (อาจเปิดอยู่ในโปรแกรมอื่น): {}", reason);
}

std::string fixture_unreadable_text(std::string_view reason) {
  return fmt::format("อ่าน fixture ไม่ได้: {}", reason);
}

core::AppError file_missing_error(std::string_view path_text) {
  return core::app_error_new("not_found",
                             fmt::format("ไม่พบไฟล์ {} ไฟล์อาจถูกย้ายหรือลบไปแล้ว", path_text));
}

core::AppError invalid_request_error(std::string_view text) {
  return core::app_error_new("invalid_request", std::string(text));
}

}  // namespace zorvik::files
