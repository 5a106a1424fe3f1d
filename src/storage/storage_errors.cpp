#include "storage/storage_errors.hpp"

#include <fmt/format.h>

namespace zorvik::storage {

std::string folder_create_failed_text(std::string_view reason) {
  return fmt::format("สร้างโฟลเดอร์ไม่ได้: {}", reason);
}

std::string owned_folder_failed_text(std::string_view reason) {
  return fmt::format("สร้างโฟลเดอร์ไม่ได้ ({})", reason);
}

std::string owned_write_failed_text(std::string_view reason) {
  return fmt::format("เขียนไฟล์ไม่ได้ ({})", reason);
}

std::string owned_save_failed_text(std::string_view reason) {
  return fmt::format("บันทึกไฟล์ไม่ได้ ({})", reason);
}

}  // namespace zorvik::storage
