// The path guards of the project-file commands, shared with the card, cover, media, sound-effect
// and font-library features. Every failure is one Thai text.
#pragma once

#include "storage/text_result.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::files {

using storage::TextResult;
using storage::TextStatus;

// The canonical `folder`, shown to lie strictly inside the canonical `base`, or below the folder
// that an entry directly in the base leads to (a project folder that is itself a link):
// "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม" (not absolute), "ไม่พบโฟลเดอร์ข้อมูลของแอป" (base
// missing), "ไม่พบโฟลเดอร์: {}" (folder missing, as sent), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์".
TextResult<std::filesystem::path> project_path_guard(const std::filesystem::path& base,
                                                     std::string_view folder);

// A path relative to a project folder, with "/" or "\" between names, cleaned to plain names:
// "ไม่ได้ระบุชื่อไฟล์" when empty; "path ไม่ถูกต้อง: {}" for a root, a drive, ".." or no name.
TextResult<std::filesystem::path> validate_rel_path(std::string_view rel_path);

// The extension after the last dot of the file name, ASCII letters lowered; empty when there is
// none (".cache" has none). Invalid UTF-8 becomes U+FFFD.
std::string path_ext_lower(const std::filesystem::path& path);

}  // namespace zorvik::files
