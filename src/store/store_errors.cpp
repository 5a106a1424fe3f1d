#include "store/store_errors.hpp"

#include "core/utf8.hpp"

#include <fmt/format.h>

namespace zorvik::store {

std::string document_unreadable_text(std::string_view reason) {
  return fmt::format("อ่านไฟล์ไม่ได้ ({})", reason);
}

// The parser quotes the bytes it stopped at, which in a file that is not UTF-8 are not text:
// the message must still be one, or it could not be sent in a reply.
std::string document_corrupt_text(std::string_view parse_error) {
  return fmt::format("ไฟล์เสีย อ่าน JSON ไม่ได้ ({})", core::utf8_lossy(parse_error));
}

std::string bad_project_id_text(std::string_view id) {
  return fmt::format("รหัสโปรเจกต์ไม่ถูกต้อง: {}", id);
}

std::string project_folder_failed_text(std::string_view reason) {
  return fmt::format("สร้างโฟลเดอร์โปรเจกต์ไม่ได้ ({})", reason);
}

std::string project_folder_link_text(std::string_view path) {
  return fmt::format("{} เป็นทางลัด (symlink) ไปที่อื่น ใช้เป็นโฟลเดอร์โปรเจกต์ไม่ได้", path);
}

std::string removal_unsafe_path_text(std::string_view path) {
  return fmt::format("ไม่ลบ: path ไม่ปลอดภัย ({})", path);
}

std::string removal_missing_text(std::string_view path, std::string_view reason) {
  return fmt::format("ไม่ลบ: ไม่พบ {} ({})", path, reason);
}

std::string removal_link_text(std::string_view path) {
  return fmt::format("ไม่ลบ: {} เป็นทางลัด (symlink) ไปที่อื่น", path);
}

std::string removal_unresolvable_text(std::string_view reason) {
  return fmt::format("ไม่ลบ: อ่าน path ไม่ได้ ({})", reason);
}

std::string removal_outside_text(std::string_view path) {
  return fmt::format("ไม่ลบ: {} อยู่นอกโฟลเดอร์ข้อมูลของแอป", path);
}

}  // namespace zorvik::store
