// The whole-file writer of the files the program keeps for itself, with its failures worded for
// the user. A failed write leaves the previous content of the target in place.
#pragma once

#include "storage/text_result.hpp"

#include <filesystem>
#include <string_view>

namespace zorvik::storage {

// "ไม่มีโฟลเดอร์ปลายทาง", "สร้างโฟลเดอร์ไม่ได้ ({})", "เขียนไฟล์ไม่ได้ ({})" or
// "บันทึกไฟล์ไม่ได้ ({})", each with the operating system's text.
TextStatus write_file_replace(const std::filesystem::path& target, std::string_view bytes);

}  // namespace zorvik::storage
