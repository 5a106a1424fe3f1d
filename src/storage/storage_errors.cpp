/*
 * Builds the messages for the user by filling fixed Thai templates with a reason, a project id, a
 * file path or an amount. Reasons are inserted as passed, and braces inside one stay literal
 * because fmt looks for placeholders only in the template. Failures of core's file writer are
 * worded here too, by the step that failed.
 */
#include "storage/storage_errors.hpp"

#include <fmt/format.h>

namespace zorvik::storage {

std::string folder_create_failed_text(std::string_view reason) {
  return fmt::format("สร้างโฟลเดอร์ไม่ได้: {}", reason);
}

std::string owned_folder_failed_text(std::string_view reason) {
  // Differs from the text for a project folder only in its punctuation: the reason stands in
  // parentheses, not after a colon.
  return fmt::format("สร้างโฟลเดอร์ไม่ได้ ({})", reason);
}

std::string owned_write_failed_text(std::string_view reason) {
  return fmt::format("เขียนไฟล์ไม่ได้ ({})", reason);
}

std::string owned_save_failed_text(std::string_view reason) {
  return fmt::format("บันทึกไฟล์ไม่ได้ ({})", reason);
}

std::string owned_write_failure_text(const core::FileWriteError& failure) {
  switch (failure.step) {
    case core::FileWriteStep::no_parent_folder:
      return std::string(kNoTargetFolder);
    case core::FileWriteStep::create_folder:
      return owned_folder_failed_text(failure.os_text());
    case core::FileWriteStep::write:
      return owned_write_failed_text(failure.os_text());
    // Shares the return after the switch, so a step without a case still gets a text.
    case core::FileWriteStep::replace:
      break;
  }
  return owned_save_failed_text(failure.os_text());
}

std::string move_project_exists_text(std::string_view id) {
  return fmt::format("โฟลเดอร์ที่เลือกมีโปรเจกต์รหัสเดียวกันอยู่แล้ว ({}) เลือกโฟลเดอร์อื่น", id);
}

std::string move_project_unreadable_text(std::string_view id, std::string_view reason) {
  return fmt::format("อ่านโปรเจกต์ {} ไม่ได้ ({})", id, reason);
}

std::string move_space_short_text(std::uint64_t needed_bytes, std::uint64_t free_bytes) {
  const auto gigabytes = [](std::uint64_t bytes) {
    // Decimal gigabytes, 10^9 bytes each, rounded to one decimal: 1,540,000,000 bytes read "1.5
    // GB" and 40,000,000 read "0.0 GB".
    return fmt::format("{:.1f} GB", static_cast<double>(bytes) / 1'000'000'000.0);
  };
  return fmt::format("พื้นที่ว่างที่ใหม่ไม่พอ ต้องใช้ {} แต่ว่างอยู่ {}", gigabytes(needed_bytes),
                     gigabytes(free_bytes));
}

std::string move_target_create_failed_text(std::string_view reason) {
  return fmt::format("สร้างโฟลเดอร์ที่ใหม่ไม่ได้ ({})", reason);
}

std::string move_stale_staging_text(std::string_view reason) {
  return fmt::format("ล้างงานย้ายที่ค้างไม่ได้ ({})", reason);
}

std::string move_copy_failed_text(std::string_view relative, std::string_view reason) {
  return fmt::format("คัดลอก {} ไม่ได้ ({})", relative, reason);
}

std::string move_check_failed_text(std::string_view reason) {
  return fmt::format("ตรวจไฟล์ที่ย้ายไม่ได้ ({})", reason);
}

std::string move_short_file_text(std::string_view relative) {
  // Takes no reason: a file that came out short has a path to show but no system error.
  return fmt::format("ไฟล์ที่ย้ายไม่ครบ ({}) ยกเลิกการย้าย", relative);
}

std::string move_read_failed_text(std::string_view reason) {
  return fmt::format("อ่านไฟล์ไม่ได้ ({})", reason);
}

std::string move_place_failed_text(std::string_view id, std::string_view reason) {
  return fmt::format("ย้ายโปรเจกต์ {} เข้าที่ไม่ได้ ({})", id, reason);
}

std::string move_save_setting_failed_text(std::string_view reason) {
  // The reason may be a complete message with its own parentheses, which then nest inside these.
  return fmt::format("บันทึกที่เก็บงานใหม่ไม่ได้ ({})", reason);
}

}  // namespace zorvik::storage
