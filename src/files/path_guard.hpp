// The path guards of the project-file commands, shared with the card, cover, media, sound-effect
// and font-library features. Every failure is one Thai text.
#pragma once

#include "storage/text_result.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::files {

using storage::TextResult;
using storage::TextStatus;

// The one check of a project folder the page names, for every command that works in one: the
// canonical `folder`, shown to lie strictly inside the canonical `base`, reached through a
// project folder that is no link: "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม" (not absolute),
// "ไม่พบโฟลเดอร์ข้อมูลของแอป" (base missing), "ไม่พบโฟลเดอร์: {}" (folder missing, as sent), the
// store's text for a project folder that is a link (`store::project_folder_link_text`),
// "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์".
TextResult<std::filesystem::path> project_path_guard(const std::filesystem::path& base,
                                                     std::string_view folder);

// Bounds of a relative path below a project, so that nothing the page names can nest folders
// without end or build a path the system cannot open. A name longer than NAME_MAX could never be
// made; the page's deepest path is five names (render/<clip>/frames/<w>x<h>/<id>.png); and 1024
// bytes below a project leave well over half of PATH_MAX (4096) to the project folder itself,
// whose length is checked against PATH_MAX where folders are made (`open_folder_beneath`).
inline constexpr std::size_t kMaxRelPathNames = 32;
inline constexpr std::size_t kMaxRelNameBytes = 255;
inline constexpr std::size_t kMaxRelPathBytes = 1024;

// A path relative to a project folder, with "/" or "\" between names, cleaned to plain names:
// "ไม่ได้ระบุชื่อไฟล์" when empty; "path ไม่ถูกต้อง: {}" for a root, a drive, "..", no name, or a
// path beyond the bounds above (refused before anything is made for it).
TextResult<std::filesystem::path> validate_rel_path(std::string_view rel_path);

// The extension after the last dot of the file name, ASCII letters lowered; empty when there is
// none (".cache" has none). Invalid UTF-8 becomes U+FFFD.
std::string path_ext_lower(const std::filesystem::path& path);

}  // namespace zorvik::files
