#include "store/store_errors.hpp"

#include <fmt/format.h>

namespace zorvik::store {

std::string document_unreadable_text(std::string_view reason) {
  return fmt::format("อ่านไฟล์ไม่ได้ ({})", reason);
}

std::string document_corrupt_text(std::string_view parse_error) {
  return fmt::format("ไฟล์เสีย อ่าน JSON ไม่ได้ ({})", parse_error);
}

std::string bad_project_id_text(std::string_view id) {
  return fmt::format("รหัสโปรเจกต์ไม่ถูกต้อง: {}", id);
}

std::string project_folder_failed_text(std::string_view reason) {
  return fmt::format("สร้างโฟลเดอร์โปรเจกต์ไม่ได้ ({})", reason);
}

}  // namespace zorvik::store
